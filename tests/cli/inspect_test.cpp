/*
 * Runs the CLI's inspect command on pictures that the test-picture helpers build in memory and
 * write to a temporary folder. It then checks the facts printed as tab-separated lines or JSON,
 * and the thumbnails written with --thumb. Thumbnails are read back with PictureDecoder so that
 * their pixel sizes can be compared with the scaled sizes each test expects. Each test makes its
 * own TempDir, so no files are shared between tests.
 */
#include <gtest/gtest.h>

#include "picture/image_info.h"
#include "picture/picture_decoder.h"
#include "picture/thumbnail_size.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
TEST(CliInspect, ListsThePictureFactsOfEachFile)
{
    TempDir dir;
    // A 64 by 48 JPEG with a density unit of 1, which in JFIF means dots per inch, so the dpi
    // column must show 300.
    WriteFileBytes(dir / "photo.jpg", MakeJpeg(64, 48, {.densityUnit = 1, .density = 300}).bytes);
    WriteFileBytes(dir / "anim.gif", MakeGif(30, 20, {.frames = 3}).bytes);
    WriteFileBytes(dir / "page.html", "<html></html>");
    const auto result =
        RunCli({"inspect", (dir / "photo.jpg").string(), (dir / "anim.gif").string(), (dir / "page.html").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);
    // The header fixes the column order that the following lines are matched against.
    EXPECT_EQ(line, "path\ttype\ttypeName\twidth\theight\tdepth\tframes\tdpi\tstoreName\turlName");
    std::getline(lines, line);
    // The storeName value between dpi and urlName is not compared exactly; only its .jpg ending
    // and the urlName after it are checked below.
    EXPECT_TRUE(line.starts_with((dir / "photo.jpg").string() + "\t20007\tJPEG\t64\t48\t24\t1\t300\t")) << line;
    EXPECT_TRUE(line.ends_with(".jpg\tphoto.jpg")) << line;
    std::getline(lines, line);
    EXPECT_NE(line.find("\t20002\tGIF\t30\t20\t4\t2\t0\t"), std::string::npos) << line;
    std::getline(lines, line);
    // A file that is not a picture still gets a line, with zeros for every measure and an empty
    // storeName.
    EXPECT_TRUE(line.ends_with("\t20020\tUNKNOWN\t0\t0\t0\t0\t0\t\tpage.html")) << line;
}

TEST(CliInspect, JsonGivesEachFileAnObjectAndUnreadableFilesAnError)
{
    TempDir dir;
    WriteFileBytes(dir / "a.png", MakePng(5, 7, 6, 16).bytes);
    const auto result =
        RunCli({"--format", "json", "inspect", (dir / "a.png").string(), (dir / "missing.png").string()});
    // One unreadable file makes the exit status 1, yet the readable file is still reported, and
    // the missing one gets its own object holding the path and an error.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("\"type\":20004,\"typeName\":\"PNG\",\"width\":5,\"height\":7,\"depth\":64,"
                              "\"frames\":1,\"dpi\":0,\"storeName\":\""),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"urlName\":\"a.png\"}"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("{\"path\":\"" + (dir / "missing.png").string() + "\",\"error\":"), std::string::npos)
        << result.out;
}

TEST(CliInspect, ThumbWritesEachThumbnailWithinTheLimits)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "thumbs");
    WriteFileBytes(dir / "big.jpg", MakeJpeg(640, 480).bytes);
    WriteFileBytes(dir / "clip.avi", "RIFF\x10\0\0\0AVI LIST");
    // With the default limits 640 by 480 becomes 90 by 67, because 480 × 90 / 640 = 67.5 is cut
    // down to a whole pixel; the AVI file is reported as not decodable and gets no thumbnail.
    auto result = RunCli(
        {"inspect", "--thumb", (dir / "thumbs").string(), (dir / "big.jpg").string(), (dir / "clip.avi").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("(not a picture the kit decodes)"), std::string::npos) << result.out;
    PictureDecoder decoder;
    DecodedPicture thumb;
    ASSERT_EQ(decoder.DecodeFile(dir / "thumbs" / "big.jpg.thumb.jpg", {}, thumb), DecodeResult::Ok);
    EXPECT_EQ(thumb.fullWidth, 90);
    EXPECT_EQ(thumb.fullHeight, 67);
    EXPECT_FALSE(std::filesystem::exists(dir / "thumbs" / "clip.avi.thumb.jpg"));

    // Width 50 and height 40 both apply and the width is the tighter one: 480 × 50 / 640 = 37.5
    // gives 37, within the height of 40; this run writes over the earlier thumbnail of the same
    // name.
    result = RunCli({"inspect", "--thumb", (dir / "thumbs").string(), "--width", "50", "--height", "40",
                     (dir / "big.jpg").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(decoder.DecodeFile(dir / "thumbs" / "big.jpg.thumb.jpg", {}, thumb), DecodeResult::Ok);
    EXPECT_EQ(thumb.fullWidth, 50);
    EXPECT_EQ(thumb.fullHeight, 37);
}

TEST(CliInspect, ReportsTodaysFormatsAndMakesTheirThumbnails)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "thumbs");
    // 100 frames: the first 8 KB hold only some, so the count comes from the whole file.
    std::vector<AnimationTestFrame> frames;
    // Alternating between two gradients gives 100 frames whose data can't all fit in the analysed
    // prefix.
    for (int i = 0; i < 100; ++i)
        frames.push_back({GradientBitmap(40, 30, i % 2 == 0), 50});
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 320 160\"><circle cx=\"160\" "
                            "cy=\"80\" r=\"70\" fill=\"#4080c0\"/></svg>";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"anim.webp", MakeAnimatedWebp(frames, 5)},
        {"photo.webp", MakeWebp(640, 480).bytes},
        {"photo.avif", MakeAvif(200, 150, true).bytes},
        {"moving.png", MakeApng(120, 100, {{GradientBitmap(120, 100), 40}, {GradientBitmap(60, 50), 40}}, 2)},
        {"logo.svg", svg},
    };
    // This backs up the comment above: if the animated WebP fitted inside
    // ImageInfo::kAnalysedBytes, a frame count taken from the prefix alone would also pass.
    ASSERT_GT(files.front().second.size(), ImageInfo::kAnalysedBytes);
    std::vector<std::string> arguments = {"--format", "json", "inspect", "--thumb", (dir / "thumbs").string()};
    for (const auto& [name, bytes] : files)
    {
        WriteFileBytes(dir / name, bytes);
        arguments.push_back((dir / name).string());
    }
    const auto result = RunCli(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string expected[] = {
        R"("type":20030,"typeName":"WEBP","width":40,"height":30,"depth":32,"frames":100,"dpi":0,)",
        R"("type":20030,"typeName":"WEBP","width":640,"height":480,"depth":24,"frames":1,"dpi":0,)",
        R"("type":20031,"typeName":"AVIF","width":200,"height":150,"depth":32,"frames":1,"dpi":0,)",
        R"("type":20032,"typeName":"APNG","width":120,"height":100,"depth":32,"frames":2,"dpi":0,)",
        R"("type":20033,"typeName":"SVG","width":320,"height":160,"depth":0,"frames":1,"dpi":0,)",
        R"("urlName":"anim.webp","loops":5,)",
        R"("urlName":"moving.png","loops":2,)",
    };
    // Each fact is searched for anywhere in the output, so the order of the JSON objects is not
    // checked; each loops value is tied to its file by the urlName just before it.
    for (const auto& fact : expected)
        EXPECT_NE(result.out.find(fact), std::string::npos) << fact << "\n" << result.out;

    // The scaling keeps the aspect ratio: 200 by 150 gives 90 by 67, 120 by 100 gives 90 by 75,
    // and the SVG's 320 by 160 viewBox gives 90 by 45; the 40 by 30 animation already fits and
    // keeps its size.
    const std::pair<std::string, PictureSize> thumbnails[] = {
        {"anim.webp", {40, 30}},  {"photo.webp", {90, 67}}, {"photo.avif", {90, 67}},
        {"moving.png", {90, 75}}, {"logo.svg", {90, 45}},
    };
    PictureDecoder decoder;
    for (const auto& [name, size] : thumbnails)
    {
        DecodedPicture thumb;
        ASSERT_EQ(decoder.DecodeFile(dir / "thumbs" / (name + ".thumb.jpg"), {}, thumb), DecodeResult::Ok) << name;
        EXPECT_EQ(thumb.fullWidth, size.width) << name;
        EXPECT_EQ(thumb.fullHeight, size.height) << name;
    }
}

TEST(CliInspect, UsageErrors)
{
    TempDir dir;
    // No file at all, a zero width, a non-numeric height and an unknown option are each refused
    // with status 2.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"inspect"},
                                                      {"inspect", "--width", "0", "x"},
                                                      {"inspect", "--height", "big", "x"},
                                                      {"inspect", "--bogus", "x"}})
        EXPECT_EQ(RunCli(arguments).exitCode, 2) << arguments.back();
    // A thumbnail folder that does not exist is a failure of the run, status 1, not a usage error.
    EXPECT_EQ(RunCli({"inspect", "--thumb", (dir / "none").string(), "x"}).exitCode, 1);
}
} // namespace
