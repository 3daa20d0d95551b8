#include <string>

#include <gtest/gtest.h>

#include "engine/picture_profile_check.h"
#include "picture/picture_type.h"

namespace
{
_ProfileInfo AllTypesNoLimits()
{
    _ProfileInfo profile{};
    profile.getJpg = profile.getGif = profile.getBmp = profile.getTif = profile.getPcx = profile.getPng = 1;
    profile.getMpg = profile.getRm = profile.getAvi = profile.getAsf = 1;
    return profile;
}

PictureFacts Jpeg(std::uint32_t width, std::uint32_t height)
{
    PictureFacts facts;
    facts.type = IMG_JPEG;
    facts.width = width;
    facts.height = height;
    facts.depth = 24;
    return facts;
}

struct Case
{
    std::string name;
    void (*adjustProfile)(_ProfileInfo&);
    PictureFacts facts;
    bool passes;
};
} // namespace

TEST(PassesProfile, LimitsAndTypeSwitches)
{
    auto gif = [](std::uint32_t frames)
    {
        PictureFacts facts = Jpeg(100, 100);
        facts.type = IMG_GIF;
        facts.frames = frames;
        return facts;
    };
    auto withType = [](std::int16_t type)
    {
        PictureFacts facts = Jpeg(100, 100);
        facts.type = type;
        return facts;
    };
    auto sized = [](std::uint32_t size, std::uint32_t dpi)
    {
        PictureFacts facts = Jpeg(100, 100);
        facts.size = size;
        facts.dpi = dpi;
        return facts;
    };
    const Case cases[] = {
        {"every limit open", [](_ProfileInfo&) {}, Jpeg(1, 1), true},
        {"narrower than minWidth", [](_ProfileInfo& p) { p.minWidth = 150; }, Jpeg(120, 200), false},
        {"exactly minWidth", [](_ProfileInfo& p) { p.minWidth = 150; }, Jpeg(150, 200), true},
        {"maxWidth 0 is no maximum", [](_ProfileInfo& p) { p.maxWidth = 0; }, Jpeg(5000, 10), true},
        {"wider than maxWidth", [](_ProfileInfo& p) { p.maxWidth = 800; }, Jpeg(801, 10), false},
        {"lower than minHeight", [](_ProfileInfo& p) { p.minHeight = 50; }, Jpeg(100, 49), false},
        {"higher than maxHeight", [](_ProfileInfo& p) { p.maxHeight = 50; }, Jpeg(10, 51), false},
        {"unknown width meets a minimum", [](_ProfileInfo& p) { p.minWidth = 1; }, Jpeg(0, 10), false},
        {"shallower than minDepth", [](_ProfileInfo& p) { p.minDepth = 32; }, Jpeg(10, 10), false},
        {"deeper than maxDepth", [](_ProfileInfo& p) { p.maxDepth = 8; }, Jpeg(10, 10), false},
        {"unknown size passes minSize", [](_ProfileInfo& p) { p.minSize = 10240; }, sized(0, 0), true},
        {"smaller than minSize", [](_ProfileInfo& p) { p.minSize = 10240; }, sized(10239, 0), false},
        {"larger than maxSize", [](_ProfileInfo& p) { p.maxSize = 1000; }, sized(1001, 0), false},
        {"unknown dpi passes minDpi", [](_ProfileInfo& p) { p.minDpi = 300; }, sized(0, 0), true},
        {"below minDpi", [](_ProfileInfo& p) { p.minDpi = 300; }, sized(0, 72), false},
        {"above maxDpi", [](_ProfileInfo& p) { p.maxDpi = 150; }, sized(0, 300), false},
        {"PNG switched off", [](_ProfileInfo& p) { p.getPng = 0; }, withType(IMG_PNG), false},
        {"JPEG switched off", [](_ProfileInfo& p) { p.getJpg = 0; }, withType(IMG_JPEG), false},
        {"BMP switched off", [](_ProfileInfo& p) { p.getBmp = 0; }, withType(IMG_BMP), false},
        {"TIFF switched off", [](_ProfileInfo& p) { p.getTif = 0; }, withType(IMG_TIFF), false},
        {"PCX switched off", [](_ProfileInfo& p) { p.getPcx = 0; }, withType(IMG_PCX), false},
        {"AVI switched off", [](_ProfileInfo& p) { p.getAvi = 0; }, withType(IMG_AVI), false},
        {"MPEG switched off", [](_ProfileInfo& p) { p.getMpg = 0; }, withType(IMG_MPEG), false},
        {"ASF switched off", [](_ProfileInfo& p) { p.getAsf = 0; }, withType(IMG_ASF), false},
        {"RealMedia switched off", [](_ProfileInfo& p) { p.getRm = 0; }, withType(IMG_RM), false},
        {"GIF switched off", [](_ProfileInfo& p) { p.getGif = 0; }, gif(5), false},
        {"one-frame GIF, animated only", [](_ProfileInfo& p) { p.onlyAnimatedGif = 1; }, gif(1), false},
        {"one-frame GIF, any GIF", [](_ProfileInfo& p) { p.onlyAnimatedGif = 0; }, gif(1), true},
        {"two-frame GIF, animated only", [](_ProfileInfo& p) { p.onlyAnimatedGif = 1; }, gif(2), true},
        {"QuickTime is never accepted", [](_ProfileInfo&) {}, withType(IMG_MOV), false},
        {"getWmf switches nothing on", [](_ProfileInfo& p) { p.getWmf = 1; }, withType(IMG_ERROR), false},
        {"executable", [](_ProfileInfo&) {}, withType(IMG_EXECUTABLE), false},
        {"not a picture is not subject to the profile",
         [](_ProfileInfo& p)
         {
             p = _ProfileInfo{};
             p.minWidth = 1000;
         },
         withType(IMG_UNKNOWN), true},
    };
    for (const Case& c : cases)
    {
        _ProfileInfo profile = AllTypesNoLimits();
        c.adjustProfile(profile);
        EXPECT_EQ(PassesProfile(c.facts, profile), c.passes) << c.name;
    }
}

// The test a refused picture failed, for the run's log; the first one in the order the profile is tested.
TEST(FailedProfileTest, NamesTheFirstTestThatFails)
{
    struct Named
    {
        void (*adjustProfile)(_ProfileInfo&);
        PictureFacts facts;
        std::string_view failed;
    };
    PictureFacts sized = Jpeg(100, 100);
    sized.size = 5000;
    sized.dpi = 72;
    PictureFacts png = Jpeg(100, 100);
    png.type = IMG_PNG;
    const Named cases[] = {
        {[](_ProfileInfo&) {}, Jpeg(100, 100), ""},
        {[](_ProfileInfo& p) { p.minWidth = 200; }, Jpeg(100, 100), "width"},
        {[](_ProfileInfo& p)
         {
             p.minWidth = 200;
             p.maxHeight = 50;
         },
         Jpeg(100, 100), "width"},
        {[](_ProfileInfo& p) { p.maxHeight = 50; }, Jpeg(100, 100), "height"},
        {[](_ProfileInfo& p) { p.minDepth = 32; }, Jpeg(100, 100), "depth"},
        {[](_ProfileInfo& p) { p.minSize = 10000; }, sized, "size"},
        {[](_ProfileInfo& p) { p.minDpi = 300; }, sized, "dpi"},
        {[](_ProfileInfo& p) { p.getPng = 0; }, png, "type"},
    };
    for (const Named& c : cases)
    {
        _ProfileInfo profile = AllTypesNoLimits();
        c.adjustProfile(profile);
        EXPECT_EQ(FailedProfileTest(c.facts, profile), c.failed);
        EXPECT_EQ(PassesProfile(c.facts, profile), c.failed.empty()) << c.failed;
    }
}

// A profile from before today's formats (zeros in their bytes) takes WebP and AVIF and leaves SVG out;
// "only animations" takes animations of every kind and refuses every still, while movies keep their switches.
TEST(PassesProfile, TodaysKindsAndOnlyAnimations)
{
    auto picture = [](std::int16_t type, std::uint32_t frames)
    {
        PictureFacts facts = Jpeg(100, 100);
        facts.type = type;
        facts.frames = frames;
        return facts;
    };
    const auto onlyAnimations = [](_ProfileInfo& p) { p.onlyAnimations = 1; };
    const Case cases[] = {
        {"WebP by default", [](_ProfileInfo&) {}, picture(IMG_WEBP, 1), true},
        {"AVIF by default", [](_ProfileInfo&) {}, picture(IMG_AVIF, 1), true},
        {"SVG left out by default", [](_ProfileInfo&) {}, picture(IMG_SVG, 0), false},
        {"SVG switched on", [](_ProfileInfo& p) { p.getSvg = 1; }, picture(IMG_SVG, 0), true},
        {"WebP switched off", [](_ProfileInfo& p) { p.skipWebp = 1; }, picture(IMG_WEBP, 3), false},
        {"AVIF switched off", [](_ProfileInfo& p) { p.skipAvif = 1; }, picture(IMG_AVIF, 1), false},
        {"APNG is a PNG", [](_ProfileInfo& p) { p.getPng = 0; }, picture(IMG_APNG, 4), false},
        {"APNG taken with PNG", [](_ProfileInfo&) {}, picture(IMG_APNG, 4), true},
        {"animated WebP, only animations", onlyAnimations, picture(IMG_WEBP, 3), true},
        {"still WebP, only animations", onlyAnimations, picture(IMG_WEBP, 1), false},
        {"APNG, only animations", onlyAnimations, picture(IMG_APNG, 2), true},
        {"animated AVIF, only animations", onlyAnimations, picture(IMG_AVIF, 2), true},
        {"still AVIF, only animations", onlyAnimations, picture(IMG_AVIF, 1), false},
        {"JPEG, only animations", onlyAnimations, picture(IMG_JPEG, 0), false},
        {"one-frame GIF, only animations", onlyAnimations, picture(IMG_GIF, 1), false},
        {"animated GIF, only animations", onlyAnimations, picture(IMG_GIF, 2), true},
        {"SVG, only animations", [](_ProfileInfo& p) { p.getSvg = p.onlyAnimations = 1; }, picture(IMG_SVG, 0), false},
        {"movie, only animations", onlyAnimations, picture(IMG_AVI, 0), true},
        {"only animated GIF leaves WebP stills alone", [](_ProfileInfo& p) { p.onlyAnimatedGif = 1; },
         picture(IMG_WEBP, 1), true},
    };
    for (const Case& c : cases)
    {
        _ProfileInfo profile = AllTypesNoLimits();
        c.adjustProfile(profile);
        EXPECT_EQ(PassesProfile(c.facts, profile), c.passes) << c.name;
    }
}
