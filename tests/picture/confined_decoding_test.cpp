/*
 * Checks decoding done in a separate helper program against the in-process PictureDecoder and
 * OpenAnimation. It covers the request and answer frames exchanged with the helper, and the
 * DecoderPool and helper handles built on them. It also covers ConfinedDecoder for files and
 * confined animations that step frame by frame. Samples are decoded both ways and compared pixel
 * for pixel. Other cases make a helper lie about its pixels, crash, hit a forbidden system call,
 * fail to start or get killed. They check that only the affected picture is lost and that the
 * pool's counts and reports stay right. The confinement checks and child lookup read /proc.
 */
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "picture/animation.h"
#include "picture/confined_animation.h"
#include "picture/confined_decoder.h"
#include "picture/decoder_pool.h"
#include "picture/decoder_protocol.h"
#include "picture/picture_decoder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// Views the string's bytes without copying, so the span is valid only while the string lives and
// is unchanged.
std::span<const std::uint8_t> Bytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::filesystem::path Helper()
{
    // The environment variable, when set, names the helper program; otherwise the bare name is
    // used.
    const char* program = std::getenv("FOTORAKE_DECODER");
    return program != nullptr ? program : "fotorake-decoder";
}

// The helper's own lines of /proc/PID/status that say how it is confined.
std::string StatusField(pid_t pid, const std::string& field)
{
    // An unreadable file or absent field gives an empty string. A line "Seccomp:\t2" gives "2"
    // once the spaces and tabs after the colon are skipped.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
    {
        // Matching only at position 0 with the colon included means "Seccomp" does not match a
        // line that starts with "Seccomp_filters".
        if (line.rfind(field + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", field.size() + 1));
    }
    return {};
}

// The processes this test program started and has not reaped.
std::vector<pid_t> ChildProcesses()
{
    std::vector<pid_t> children;
    // Entries in /proc that are not processes have no stat file, so they read as empty text, have
    // no ')' and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // The command name sits in parentheses and may itself hold spaces or ')'. The last ')'
        // therefore ends it, and two characters later come the state letter and then the parent
        // pid.
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        // Zombies still list this process as parent, so children that exited but were not reaped
        // are included too.
        if (parent == getpid())
            children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return children;
}

// Decoders ignore what follows a PNG's or JPEG's end, so a marker there leaves the picture whole.
std::string Marked(std::string picture, const std::string& marker)
{
    return picture + marker;
}

struct Sample
{
    const char* name;
    std::string bytes;
};

// One small sample in each of nine formats, built by the test-picture makers; SVG is given as
// literal text.
std::vector<Sample> EveryFormat()
{
    return {
        {"png", MakePng(61, 37, 6, 8).bytes},
        {"jpeg", MakeJpeg(200, 120).bytes},
        {"gif", MakeGif(33, 20).bytes},
        {"tiff", MakeTiff(40, 30).bytes},
        {"bmp", MakeBmp(17, 9).bytes},
        {"pcx", MakePcx(20, 10, 8, 1).bytes},
        {"webp", MakeWebp(64, 48).bytes},
        {"avif", MakeAvif(32, 24).bytes},
        {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'><circle cx='10' cy='10' r='8' "
                "fill='blue'/></svg>"},
    };
}
} // namespace

TEST(DecoderProtocol, RoundTripsRequestsAndAnswers)
{
    // Every field of a still request must survive the fixed-size frame unchanged.
    const DecoderRequest request{DecoderRequestKind::Still, {90, 80, kMaxPicturePixels}, 12345};
    const auto decoded = DecodeDecoderRequest(EncodeDecoderRequest(request));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, DecoderRequestKind::Still);
    EXPECT_EQ(decoded->decode.fitWidth, 90);
    EXPECT_EQ(decoded->decode.fitHeight, 80);
    EXPECT_EQ(decoded->decode.maxPixels, kMaxPicturePixels);
    EXPECT_EQ(decoded->dataLength, 12345u);

    // PixelBytes uses the scaled size, not the full one: 180 x 135 x 4 = 97200 bytes.
    const DecoderAnswerHeader answer{DecodeResult::Ok, 4000, 3000, 180, 135, 7, 100};
    const auto back = DecodeDecoderAnswer(EncodeDecoderAnswer(answer), kMaxPicturePixels);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fullWidth, 4000);
    EXPECT_EQ(back->height, 135);
    EXPECT_EQ(back->second, 100);
    EXPECT_EQ(back->PixelBytes(), 180u * 135 * 4);
    EXPECT_FALSE(back->sharedPixels);

    // A 6000 x 4000 picture is 96,000,000 pixel bytes. With sharedPixels set, the header still
    // decodes and reports that size.
    DecoderAnswerHeader shared{DecodeResult::Ok, 6000, 4000, 6000, 4000};
    shared.sharedPixels = true;
    const auto sharedBack = DecodeDecoderAnswer(EncodeDecoderAnswer(shared), kMaxPicturePixels);
    ASSERT_TRUE(sharedBack);
    EXPECT_TRUE(sharedBack->sharedPixels);
    EXPECT_EQ(sharedBack->PixelBytes(), 6000u * 4000 * 4);
}

TEST(DecoderProtocol, RefusesFramesOutOfBounds)
{
    // Builds a request frame with zero fit sizes and the given kind, pixel limit and data length.
    const auto request = [](DecoderRequestKind kind, std::uint64_t maxPixels, std::uint64_t length) {
        return EncodeDecoderRequest({kind, {0, 0, maxPixels}, length});
    };
    // Overwriting byte 0 must spoil the frame's opening, and byte 4 set to 9 must be no known
    // kind.
    auto badMagic = request(DecoderRequestKind::Still, 1, 1);
    badMagic[0] = 'X';
    auto noKind = request(DecoderRequestKind::Still, 1, 1);
    noKind[4] = 9;
    // Each limit is exceeded by exactly one, so the bounds themselves are checked.
    const std::vector<std::array<char, kDecoderRequestSize>> refusedRequests = {
        badMagic,
        noKind,
        request(DecoderRequestKind::Still, kMaxPicturePixels + 1, 1),
        request(DecoderRequestKind::Still, 1, PictureDecoder::kMaxFileBytes + 1),
        request(DecoderRequestKind::NextFrame, 1, 1), // a frame of the open animation brings no bytes
    };
    for (std::size_t i = 0; i < refusedRequests.size(); ++i)
        EXPECT_FALSE(DecodeDecoderRequest(refusedRequests[i])) << "request " << i;

    // The second value of each pair is the client's pixel limit. In the first case, 11 x 10 = 110
    // pixels exceed a limit of 100.
    const std::vector<std::pair<DecoderAnswerHeader, std::uint64_t>> refusedAnswers = {
        {{DecodeResult::Ok, 10, 10, 11, 10}, 100},       // more pixels than the limit allows
        {{DecodeResult::Corrupt, 10, 10, 10, 10}, 1000}, // a failure brings no pixels
        {{DecodeResult::HelperDied, 0, 0, 0, 0}, 1000},  // only the client concludes that
        {{DecodeResult::Ok, -5, 10, 0, 0}, 1000},        // sizes past 2^31
    };
    for (std::size_t i = 0; i < refusedAnswers.size(); ++i)
        EXPECT_FALSE(DecodeDecoderAnswer(EncodeDecoderAnswer(refusedAnswers[i].first), refusedAnswers[i].second))
            << "answer " << i;

    // A failed answer may not claim shared pixels either.
    DecoderAnswerHeader sharedNothing{DecodeResult::Corrupt};
    sharedNothing.sharedPixels = true;
    EXPECT_FALSE(DecodeDecoderAnswer(EncodeDecoderAnswer(sharedNothing), 1000)) << "shared memory for no pixels";
    // Byte 32 of the encoded answer is the one that says how pixels are carried. The value 2 must
    // be refused.
    auto unknownCarrier = EncodeDecoderAnswer({DecodeResult::Ok, 2, 2, 2, 2});
    unknownCarrier[32] = 2;
    EXPECT_FALSE(DecodeDecoderAnswer(unknownCarrier, 1000)) << "a carrier of no known kind";
}

TEST(ConfinedDecoding, GivesWhatTheKitDecodesInProcessForEveryFormat)
{
    // One pool serves every sample, so the helper must stay usable from one picture to the next.
    DecoderPool pool({Helper()});
    PictureDecoder inProcess;
    for (const Sample& sample : EveryFormat())
    {
        // Both the default request and a 90 by 80 fit are tried, so any scaling in the helper must
        // equal the in-process result exactly.
        for (const DecodeRequest request : {DecodeRequest{}, DecodeRequest{90, 80, kMaxPicturePixels}})
        {
            DecodedPicture expected;
            DecodedPicture confined;
            ASSERT_EQ(inProcess.DecodeMemory(Bytes(sample.bytes), request, expected), DecodeResult::Ok) << sample.name;
            ASSERT_EQ(pool.Decode(Bytes(sample.bytes), request, confined), DecodeResult::Ok) << sample.name;
            EXPECT_EQ(confined.fullWidth, expected.fullWidth) << sample.name;
            EXPECT_EQ(confined.fullHeight, expected.fullHeight) << sample.name;
            EXPECT_TRUE(confined.bitmap == expected.bitmap) << sample.name << " fit " << request.fitWidth;
        }
    }
    // One helper served them all, one picture after another.
    EXPECT_EQ(pool.HelperCount(), 1u);
    // No decode in the loop cost a helper.
    EXPECT_EQ(pool.LostHelpers(), 0u);
}

TEST(ConfinedDecoding, FullPicturesAndLargeFramesComeWholeThroughSharedMemory)
{
    // Counts this process's open descriptors by listing /proc/self/fd. The listing's own
    // descriptor is counted on both calls alike.
    const auto openDescriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    DecoderPool pool({Helper()});
    PictureDecoder inProcess;
    DecodedPicture warm;
    // A first decode starts the helper before counting, so the helper's own long-lived channels
    // are not taken for leaks.
    ASSERT_EQ(pool.Decode(Bytes(MakePng(8, 8, 2, 8).bytes), {}, warm), DecodeResult::Ok);
    const auto descriptorsBefore = openDescriptors();

    // Just below, at and well above the size from which pixels are shared.
    const int rowsAtThreshold = static_cast<int>(kDecoderSharedPixelBytes / (512 * 4));
    struct Case
    {
        int width;
        int height;
        bool shared;
    };
    // The helper is taken out of the pool and asked directly, so the answer header and its
    // sharedPixels flag can be checked. It goes back to the pool with Release.
    auto helper = pool.Acquire();
    ASSERT_NE(helper, nullptr);
    // At 512 pixels of 4 bytes, a row is 2048 bytes. rowsAtThreshold is the threshold divided by
    // that, and one row fewer must not be shared.
    for (const Case& size :
         {Case{512, rowsAtThreshold - 1, false}, Case{512, rowsAtThreshold, true}, Case{2048, 1536, true}})
    {
        const std::string bytes = MakeJpeg(size.width, size.height).bytes;
        DecodedPicture expected;
        BgraBitmap confined;
        ASSERT_EQ(inProcess.DecodeMemory(Bytes(bytes), {}, expected), DecodeResult::Ok);
        // Default decode options ask for the whole picture at full size. The last argument is the
        // time allowed for this one exchange.
        const auto answer = helper->Ask({DecoderRequestKind::Still, {}, bytes.size()}, Bytes(bytes), kMaxPicturePixels,
                                        confined, std::chrono::seconds(30));
        ASSERT_TRUE(answer) << size.height;
        EXPECT_EQ(answer->sharedPixels, size.shared) << size.height;
        EXPECT_TRUE(confined == expected.bitmap) << size.height;
    }
    pool.Release(std::move(helper));

    // Two 700 x 500 frames of 1,400,000 bytes each, tinted differently so that consecutive
    // canvases differ.
    std::vector<AnimationTestFrame> frames(2);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        frames[i].pixels = GradientBitmap(700, 500);
        frames[i].pixels.Fill(static_cast<std::uint8_t>(90 * i), 30, 200, 255);
        frames[i].durationMs = 50;
    }
    const std::string apng = MakeApng(700, 500, frames, 0);
    std::unique_ptr<FrameSource> expected;
    std::unique_ptr<FrameSource> confined;
    ASSERT_EQ(OpenAnimation(Bytes(apng), kMaxPicturePixels, expected), DecodeResult::Ok);
    ASSERT_EQ(OpenConfinedAnimation(Bytes(apng), kMaxPicturePixels, pool, confined), DecodeResult::Ok);
    // Each step advances both sources and compares their canvases.
    for (int step = 0; step < 3; ++step)
    {
        ASSERT_EQ(expected->Advance(), DecodeResult::Ok);
        ASSERT_EQ(confined->Advance(), DecodeResult::Ok) << step;
        EXPECT_TRUE(confined->Canvas() == expected->Canvas()) << step;
    }
    // Destroying the confined animation hands its helper back, so any memory descriptors it still
    // held must be closed before the count.
    confined.reset();

    // Every memory file the helper passed was closed once read.
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_EQ(pool.LostHelpers(), 0u);
}

TEST(ConfinedDecoding, AHelperClaimingMorePixelsThanItSharesIsRefused)
{
    // This helper claims more pixels than it shares. Each refusal counts as a lost helper, so two
    // attempts give two.
    DecoderPool pool({FOTORAKE_LYING_DECODER});
    DecodedPicture picture;
    const std::string png = MakePng(8, 8, 2, 8).bytes;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(pool.Decode(Bytes(png), {}, picture), DecodeResult::HelperDied) << attempt;
        EXPECT_TRUE(picture.bitmap.Empty()) << attempt;
    }
    EXPECT_EQ(pool.LostHelpers(), 2u);
}

TEST(ConfinedDecoding, PassesOnTheDecodersVerdicts)
{
    DecoderPool pool({Helper()});
    DecodedPicture picture;
    const std::string png = MakePng(40, 40, 2, 8).bytes;
    // Each input is paired with the verdict the helper must pass on. A PNG whose header claims
    // 20000 x 20000 must come back as TooLarge.
    const std::vector<std::pair<std::string, DecodeResult>> cases = {
        {"not a picture at all", DecodeResult::Unsupported},
        {png.substr(0, png.size() / 2), DecodeResult::Corrupt},
        {MakePngClaiming(20000, 20000), DecodeResult::TooLarge},
        {"", DecodeResult::Unsupported},
    };
    for (const auto& [bytes, result] : cases)
    {
        EXPECT_EQ(pool.Decode(Bytes(bytes), {}, picture), result) << bytes.size();
        // The same picture object is reused, and every refusal must leave it empty.
        EXPECT_TRUE(picture.bitmap.Empty());
    }
    // A refused picture is an answer, not a lost helper.
    EXPECT_EQ(pool.LostHelpers(), 0u);
}

TEST(ConfinedDecoding, HelperRunsFilteredWithoutNewPrivileges)
{
    DecoderPool pool({Helper()});
    auto helper = pool.Acquire();
    ASSERT_NE(helper, nullptr);
    // On a kernel without seccomp this fails instead of skipping.
    ASSERT_TRUE(helper->Filtered()) << "this kernel has no seccomp";
    // In /proc status, Seccomp 2 means a filter is installed, and NoNewPrivs 1 means no new
    // privileges can be gained through exec.
    EXPECT_EQ(StatusField(helper->Pid(), "Seccomp"), "2");
    EXPECT_EQ(StatusField(helper->Pid(), "NoNewPrivs"), "1");
    pool.Release(std::move(helper));
}

TEST(ConfinedDecoding, AHelperThatDiesCostsOnlyItsPicture)
{
    struct Death
    {
        const char* variable;
        bool byFilter;
    };
    // A helper can die in two ways: by crashing, or by making a system call its filter forbids.
    // Each is armed by the named environment variable and set off by the marker in the input.
    for (const Death death :
         {Death{"FOTORAKE_DECODER_CRASH_ON", false}, Death{"FOTORAKE_DECODER_FORBIDDEN_CALL_ON", true}})
    {
        // The variable is set only for this iteration's scope, and helpers started in it see it in
        // their environment.
        const ScopedEnvironment marker(death.variable, "deadly-picture-marker");
        std::vector<std::string> reports;
        // The second argument collects every message the pool reports.
        DecoderPool pool({Helper()}, [&](const std::string& message) { reports.push_back(message); });
        const std::string whole = MakePng(30, 20, 2, 8).bytes;
        // Only the JPEG carries the marker, so the PNG must keep decoding normally between deaths.
        const std::string deadly = Marked(MakeJpeg(30, 20).bytes, "deadly-picture-marker");
        DecodedPicture picture;

        ASSERT_EQ(pool.Decode(Bytes(whole), {}, picture), DecodeResult::Ok) << death.variable;
        // Deaths and good decodes alternate. Each death counts once, two in all, and the pool
        // stays available because it starts a fresh helper after each one.
        EXPECT_EQ(pool.Decode(Bytes(deadly), {}, picture), DecodeResult::HelperDied) << death.variable;
        EXPECT_TRUE(picture.bitmap.Empty());
        EXPECT_EQ(pool.Decode(Bytes(whole), {}, picture), DecodeResult::Ok) << death.variable;
        EXPECT_EQ(picture.bitmap.Width(), 30);
        EXPECT_EQ(pool.Decode(Bytes(deadly), {}, picture), DecodeResult::HelperDied) << death.variable;
        EXPECT_EQ(pool.LostHelpers(), 2u);
        EXPECT_TRUE(pool.Available());
        // A forbidden call is said once, however often it happens; a crash needs no word beyond the log.
        EXPECT_EQ(reports.size(), death.byFilter ? 1u : 0u) << death.variable;
        if (death.byFilter && !reports.empty())
        {
            EXPECT_NE(reports.front().find("forbidden system call"), std::string::npos);
        }
    }
}

TEST(ConfinedDecoding, NoHelperIsSaidOnceAndDecodesNothing)
{
    std::vector<std::string> reports;
    // The path does not exist, so no helper can ever start.
    DecoderPool pool({"/nonexistent/fotorake-decoder"},
                     [&](const std::string& message) { reports.push_back(message); });
    DecodedPicture picture;
    const std::string png = MakePng(8, 8, 2, 8).bytes;
    // Without a helper, decoding reports Unsupported rather than HelperDied, and repeating it adds
    // no second report.
    EXPECT_EQ(pool.Decode(Bytes(png), {}, picture), DecodeResult::Unsupported);
    EXPECT_EQ(pool.Decode(Bytes(png), {}, picture), DecodeResult::Unsupported);
    EXPECT_FALSE(pool.Available());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find("Can't start the picture decoder"), std::string::npos);
}

TEST(ConfinedDecoding, ConfinedDecoderReadsFilesAndSaysWhyNot)
{
    const TempDir folder;
    const TestPicture png = MakePng(25, 15, 6, 8);
    std::ofstream(folder / "a.png", std::ios::binary) << png.bytes;
    ConfinedDecoder decoder;
    DecodedPicture picture;
    // ConfinedDecoder reads the file itself and hands its bytes to a helper.
    EXPECT_EQ(decoder.DecodeFile(folder / "a.png", {}, picture), DecodeResult::Ok);
    EXPECT_TRUE(picture.bitmap == png.expected);
    // A missing file and a directory are both Unreadable, before any helper is involved.
    EXPECT_EQ(decoder.DecodeFile(folder / "missing.png", {}, picture), DecodeResult::Unreadable);
    EXPECT_EQ(decoder.DecodeFile(folder.Path(), {}, picture), DecodeResult::Unreadable);
}

TEST(ConfinedDecoding, AnimationsPlayFrameForFrameAsInProcess)
{
    // Three 24 x 16 frames, tinted apart, lasting 40, 70 and 100 ms.
    std::vector<AnimationTestFrame> frames(3);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        frames[i].pixels = GradientBitmap(24, 16);
        frames[i].pixels.Fill(static_cast<std::uint8_t>(60 * i), 100, 200, 255);
        frames[i].durationMs = 40 + 30 * static_cast<int>(i);
    }
    DecoderPool pool({Helper()});
    for (const std::string& bytes : {MakeAnimatedWebp(frames, 2), MakeApng(24, 16, frames, 3)})
    {
        std::unique_ptr<FrameSource> expected;
        std::unique_ptr<FrameSource> confined;
        ASSERT_EQ(OpenAnimation(Bytes(bytes), kMaxPicturePixels, expected), DecodeResult::Ok);
        ASSERT_EQ(OpenConfinedAnimation(Bytes(bytes), kMaxPicturePixels, pool, confined), DecodeResult::Ok);
        EXPECT_EQ(confined->FrameCount(), expected->FrameCount());
        EXPECT_EQ(confined->LoopCount(), expected->LoopCount());
        EXPECT_EQ(confined->CanvasWidth(), 24);
        // Five steps over three frames go past the last frame. Frame index, duration and canvas
        // must match at every step.
        for (int step = 0; step < 5; ++step)
        {
            ASSERT_EQ(expected->Advance(), DecodeResult::Ok);
            ASSERT_EQ(confined->Advance(), DecodeResult::Ok) << step;
            EXPECT_EQ(confined->FrameIndex(), expected->FrameIndex());
            EXPECT_EQ(confined->FrameDurationMs(), expected->FrameDurationMs());
            EXPECT_TRUE(confined->Canvas() == expected->Canvas()) << step;
        }
    }
    // A still picture is no animation to the helper either.
    std::unique_ptr<FrameSource> none;
    // Opening a JPEG as an animation must give Unsupported here too.
    EXPECT_EQ(OpenConfinedAnimation(Bytes(MakeJpeg(8, 8).bytes), kMaxPicturePixels, pool, none),
              DecodeResult::Unsupported);
}

TEST(ConfinedDecoding, AnAnimationWhoseHelperDiesKeepsItsLastFrame)
{
    std::vector<AnimationTestFrame> frames(2);
    frames[0].pixels = GradientBitmap(10, 10);
    frames[1].pixels = GradientBitmap(10, 10, true);
    DecoderPool pool({Helper()});
    std::unique_ptr<FrameSource> animation;
    ASSERT_EQ(OpenConfinedAnimation(Bytes(MakeApng(10, 10, frames, 0)), kMaxPicturePixels, pool, animation),
              DecodeResult::Ok);
    ASSERT_EQ(animation->Advance(), DecodeResult::Ok);
    const BgraBitmap shown = animation->Canvas();
    // Kills every unreaped child of the test program, the helper serving the animation among them.
    for (const pid_t child : ChildProcesses())
        kill(child, SIGKILL);
    // After the death, Advance reports HelperDied and leaves the canvas and frame index as the
    // first step left them.
    EXPECT_EQ(animation->Advance(), DecodeResult::HelperDied);
    EXPECT_TRUE(animation->Canvas() == shown);
    EXPECT_EQ(animation->FrameIndex(), 0);
    // The helper goes back dead; the next picture gets a fresh one.
    animation.reset();
    DecodedPicture picture;
    // The next decode from the same pool must succeed on a fresh helper.
    EXPECT_EQ(pool.Decode(Bytes(MakePng(5, 5, 2, 8).bytes), {}, picture), DecodeResult::Ok);
}
