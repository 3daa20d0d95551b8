/*
 * Table-driven checks of PassesProfile and FailedProfileTest against one picture at a time. Each
 * case starts from AllTypesNoLimits, lets a captureless lambda change the profile fields it is
 * about, and compares the verdict with the expected one. The rows pin down the rules: a minimum is
 * met at exactly its value, a maximum of 0 is no maximum, an unknown width fails a minimum while
 * unknown size or dpi passes, and pictures of unknown type skip the profile. FailedProfileTest
 * must name the first failing test in the order width, height, depth, size, dpi, type, and return
 * empty exactly when PassesProfile accepts.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/picture_profile_check.h"
#include "picture/picture_type.h"

using namespace fotorake;

namespace
{
// Value-initialised, so every limit and flag not set here stays zero; the 1x1 JPEG of the "every
// limit open" row shows those zeros reject nothing. Only these ten switches are set, which leaves
// getSvg, getWmf and the skip flags at zero.
ProfileRecord AllTypesNoLimits()
{
    ProfileRecord profile{};
    profile.getJpg = profile.getGif = profile.getBmp = profile.getTif = profile.getPcx = profile.getPng = 1;
    profile.getMpg = profile.getRm = profile.getAvi = profile.getAsf = 1;
    return profile;
}

// Depth is fixed at 24, so the depth rows fail it from either side with a minimum of 32 or a
// maximum of 8. Fields not set here keep PictureFacts' own defaults.
PictureFacts Jpeg(std::uint32_t width, std::uint32_t height)
{
    PictureFacts facts;
    facts.type = IMG_JPEG;
    facts.width = width;
    facts.height = height;
    facts.depth = 24;
    return facts;
}

// adjustProfile is a plain function pointer, so each row's lambda must capture nothing; name is
// streamed into the failure message to say which row broke.
struct Case
{
    std::string name;
    void (*adjustProfile)(ProfileRecord&);
    PictureFacts facts;
    bool passes;
};
} // namespace

TEST(PassesProfile, LimitsAndTypeSwitches)
{
    // One frame counts as a still GIF and two as animated, which is what the onlyAnimatedGif rows
    // turn on.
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
    // The rows use 0 for a size or dpi that is not known, and a known value such as 10239 against
    // a minSize of 10240.
    auto sized = [](std::uint32_t size, std::uint32_t dpi)
    {
        PictureFacts facts = Jpeg(100, 100);
        facts.size = size;
        facts.dpi = dpi;
        return facts;
    };
    // Unlike size and dpi, a width of 0 fails minWidth 1, so an unknown dimension never slips past
    // a minimum.
    const Case cases[] = {
        {"every limit open", [](ProfileRecord&) {}, Jpeg(1, 1), true},
        {"narrower than minWidth", [](ProfileRecord& p) { p.minWidth = 150; }, Jpeg(120, 200), false},
        {"exactly minWidth", [](ProfileRecord& p) { p.minWidth = 150; }, Jpeg(150, 200), true},
        {"maxWidth 0 is no maximum", [](ProfileRecord& p) { p.maxWidth = 0; }, Jpeg(5000, 10), true},
        {"wider than maxWidth", [](ProfileRecord& p) { p.maxWidth = 800; }, Jpeg(801, 10), false},
        {"lower than minHeight", [](ProfileRecord& p) { p.minHeight = 50; }, Jpeg(100, 49), false},
        {"higher than maxHeight", [](ProfileRecord& p) { p.maxHeight = 50; }, Jpeg(10, 51), false},
        {"unknown width meets a minimum", [](ProfileRecord& p) { p.minWidth = 1; }, Jpeg(0, 10), false},
        {"shallower than minDepth", [](ProfileRecord& p) { p.minDepth = 32; }, Jpeg(10, 10), false},
        {"deeper than maxDepth", [](ProfileRecord& p) { p.maxDepth = 8; }, Jpeg(10, 10), false},
        {"unknown size passes minSize", [](ProfileRecord& p) { p.minSize = 10240; }, sized(0, 0), true},
        {"smaller than minSize", [](ProfileRecord& p) { p.minSize = 10240; }, sized(10239, 0), false},
        {"larger than maxSize", [](ProfileRecord& p) { p.maxSize = 1000; }, sized(1001, 0), false},
        {"unknown dpi passes minDpi", [](ProfileRecord& p) { p.minDpi = 300; }, sized(0, 0), true},
        {"below minDpi", [](ProfileRecord& p) { p.minDpi = 300; }, sized(0, 72), false},
        {"above maxDpi", [](ProfileRecord& p) { p.maxDpi = 150; }, sized(0, 300), false},
        {"PNG switched off", [](ProfileRecord& p) { p.getPng = 0; }, withType(IMG_PNG), false},
        {"JPEG switched off", [](ProfileRecord& p) { p.getJpg = 0; }, withType(IMG_JPEG), false},
        {"BMP switched off", [](ProfileRecord& p) { p.getBmp = 0; }, withType(IMG_BMP), false},
        {"TIFF switched off", [](ProfileRecord& p) { p.getTif = 0; }, withType(IMG_TIFF), false},
        {"PCX switched off", [](ProfileRecord& p) { p.getPcx = 0; }, withType(IMG_PCX), false},
        {"AVI switched off", [](ProfileRecord& p) { p.getAvi = 0; }, withType(IMG_AVI), false},
        {"MPEG switched off", [](ProfileRecord& p) { p.getMpg = 0; }, withType(IMG_MPEG), false},
        {"ASF switched off", [](ProfileRecord& p) { p.getAsf = 0; }, withType(IMG_ASF), false},
        {"RealMedia switched off", [](ProfileRecord& p) { p.getRm = 0; }, withType(IMG_RM), false},
        {"GIF switched off", [](ProfileRecord& p) { p.getGif = 0; }, gif(5), false},
        {"one-frame GIF, animated only", [](ProfileRecord& p) { p.onlyAnimatedGif = 1; }, gif(1), false},
        {"one-frame GIF, any GIF", [](ProfileRecord& p) { p.onlyAnimatedGif = 0; }, gif(1), true},
        {"two-frame GIF, animated only", [](ProfileRecord& p) { p.onlyAnimatedGif = 1; }, gif(2), true},
        {"QuickTime is never accepted", [](ProfileRecord&) {}, withType(IMG_MOV), false},
        {"getWmf switches nothing on", [](ProfileRecord& p) { p.getWmf = 1; }, withType(IMG_ERROR), false},
        {"executable", [](ProfileRecord&) {}, withType(IMG_EXECUTABLE), false},
        {"not a picture is not subject to the profile",
         [](ProfileRecord& p)
         {
             // Starts from an all-zero profile with no type switched on and a 1000 minimum width;
             // IMG_UNKNOWN still passes, so non-pictures bypass both the type switches and the
             // limits.
             p = ProfileRecord{};
             p.minWidth = 1000;
         },
         withType(IMG_UNKNOWN), true},
    };
    for (const Case& c : cases)
    {
        // A fresh profile for every row, so one row's change never carries into the next.
        ProfileRecord profile = AllTypesNoLimits();
        c.adjustProfile(profile);
        EXPECT_EQ(PassesProfile(c.facts, profile), c.passes) << c.name;
    }
}

// The test a refused picture failed, for the run's log; the first one in the order the profile is tested.
TEST(FailedProfileTest, NamesTheFirstTestThatFails)
{
    // failed is the expected name from FailedProfileTest; an empty view means the picture must
    // pass.
    struct Named
    {
        void (*adjustProfile)(ProfileRecord&);
        PictureFacts facts;
        std::string_view failed;
    };
    // Size 5000 sits below the minSize of 10000 and dpi 72 below the minDpi of 300, so one picture
    // serves both rows.
    PictureFacts sized = Jpeg(100, 100);
    sized.size = 5000;
    sized.dpi = 72;
    PictureFacts png = Jpeg(100, 100);
    png.type = IMG_PNG;
    const Named cases[] = {
        {[](ProfileRecord&) {}, Jpeg(100, 100), ""},
        {[](ProfileRecord& p) { p.minWidth = 200; }, Jpeg(100, 100), "width"},
        {[](ProfileRecord& p)
         {
             // Width and height both fail here; expecting "width" shows width is tested before
             // height.
             p.minWidth = 200;
             p.maxHeight = 50;
         },
         Jpeg(100, 100), "width"},
        {[](ProfileRecord& p) { p.maxHeight = 50; }, Jpeg(100, 100), "height"},
        {[](ProfileRecord& p) { p.minDepth = 32; }, Jpeg(100, 100), "depth"},
        {[](ProfileRecord& p) { p.minSize = 10000; }, sized, "size"},
        {[](ProfileRecord& p) { p.minDpi = 300; }, sized, "dpi"},
        {[](ProfileRecord& p) { p.getPng = 0; }, png, "type"},
    };
    for (const Named& c : cases)
    {
        ProfileRecord profile = AllTypesNoLimits();
        c.adjustProfile(profile);
        EXPECT_EQ(FailedProfileTest(c.facts, profile), c.failed);
        // Ties the two functions together: a picture passes exactly when no failed test is named.
        EXPECT_EQ(PassesProfile(c.facts, profile), c.failed.empty()) << c.failed;
    }
}

// A profile from before today's formats (zeros in their bytes) takes WebP and AVIF and leaves SVG out;
// "only animations" takes animations of every kind and refuses every still, while movies keep their switches.
TEST(PassesProfile, TodaysKindsAndOnlyAnimations)
{
    // A frame count of 1 is a still and 2 or more an animation; SVG is given 0 frames.
    auto picture = [](std::int16_t type, std::uint32_t frames)
    {
        PictureFacts facts = Jpeg(100, 100);
        facts.type = type;
        facts.frames = frames;
        return facts;
    };
    // Stored as a named captureless lambda so several rows can share it as their function pointer.
    const auto onlyAnimations = [](ProfileRecord& p) { p.onlyAnimations = 1; };
    // APNG follows getPng; a movie passes only animations with 0 frames because movies keep their
    // own switches; onlyAnimatedGif constrains GIFs alone.
    const Case cases[] = {
        {"WebP by default", [](ProfileRecord&) {}, picture(IMG_WEBP, 1), true},
        {"AVIF by default", [](ProfileRecord&) {}, picture(IMG_AVIF, 1), true},
        {"SVG left out by default", [](ProfileRecord&) {}, picture(IMG_SVG, 0), false},
        {"SVG switched on", [](ProfileRecord& p) { p.getSvg = 1; }, picture(IMG_SVG, 0), true},
        {"WebP switched off", [](ProfileRecord& p) { p.skipWebp = 1; }, picture(IMG_WEBP, 3), false},
        {"AVIF switched off", [](ProfileRecord& p) { p.skipAvif = 1; }, picture(IMG_AVIF, 1), false},
        {"APNG is a PNG", [](ProfileRecord& p) { p.getPng = 0; }, picture(IMG_APNG, 4), false},
        {"APNG taken with PNG", [](ProfileRecord&) {}, picture(IMG_APNG, 4), true},
        {"animated WebP, only animations", onlyAnimations, picture(IMG_WEBP, 3), true},
        {"still WebP, only animations", onlyAnimations, picture(IMG_WEBP, 1), false},
        {"APNG, only animations", onlyAnimations, picture(IMG_APNG, 2), true},
        {"animated AVIF, only animations", onlyAnimations, picture(IMG_AVIF, 2), true},
        {"still AVIF, only animations", onlyAnimations, picture(IMG_AVIF, 1), false},
        {"JPEG, only animations", onlyAnimations, picture(IMG_JPEG, 0), false},
        {"one-frame GIF, only animations", onlyAnimations, picture(IMG_GIF, 1), false},
        {"animated GIF, only animations", onlyAnimations, picture(IMG_GIF, 2), true},
        {"SVG, only animations", [](ProfileRecord& p) { p.getSvg = p.onlyAnimations = 1; }, picture(IMG_SVG, 0), false},
        {"movie, only animations", onlyAnimations, picture(IMG_AVI, 0), true},
        {"only animated GIF leaves WebP stills alone", [](ProfileRecord& p) { p.onlyAnimatedGif = 1; },
         picture(IMG_WEBP, 1), true},
    };
    for (const Case& c : cases)
    {
        // Same fresh start per row as the first table, so rows stay independent.
        ProfileRecord profile = AllTypesNoLimits();
        c.adjustProfile(profile);
        EXPECT_EQ(PassesProfile(c.facts, profile), c.passes) << c.name;
    }
}
