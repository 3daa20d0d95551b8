#include <gtest/gtest.h>

#include "picture/picture_decoder.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace
{
TEST(CliInspect, ListsThePictureFactsOfEachFile)
{
    TempDir dir;
    WriteFileBytes(dir / "photo.jpg", MakeJpeg(64, 48, {.densityUnit = 1, .density = 300}).bytes);
    WriteFileBytes(dir / "anim.gif", MakeGif(30, 20, {.frames = 3}).bytes);
    WriteFileBytes(dir / "page.html", "<html></html>");
    const auto result =
        RunCli({"inspect", (dir / "photo.jpg").string(), (dir / "anim.gif").string(), (dir / "page.html").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "path\ttype\ttypeName\twidth\theight\tdepth\tframes\tdpi\tstoreName\turlName");
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with((dir / "photo.jpg").string() + "\t20007\tJPEG\t64\t48\t24\t1\t300\t")) << line;
    EXPECT_TRUE(line.ends_with(".jpg\tphoto.jpg")) << line;
    std::getline(lines, line);
    EXPECT_NE(line.find("\t20002\tGIF\t30\t20\t4\t2\t0\t"), std::string::npos) << line;
    std::getline(lines, line);
    EXPECT_TRUE(line.ends_with("\t20020\tUNKNOWN\t0\t0\t0\t0\t0\t\tpage.html")) << line;
}

TEST(CliInspect, JsonGivesEachFileAnObjectAndUnreadableFilesAnError)
{
    TempDir dir;
    WriteFileBytes(dir / "a.png", MakePng(5, 7, 6, 16).bytes);
    const auto result =
        RunCli({"--format", "json", "inspect", (dir / "a.png").string(), (dir / "missing.png").string()});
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

    result = RunCli({"inspect", "--thumb", (dir / "thumbs").string(), "--width", "50", "--height", "40",
                     (dir / "big.jpg").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(decoder.DecodeFile(dir / "thumbs" / "big.jpg.thumb.jpg", {}, thumb), DecodeResult::Ok);
    EXPECT_EQ(thumb.fullWidth, 50);
    EXPECT_EQ(thumb.fullHeight, 37);
}

TEST(CliInspect, UsageErrors)
{
    TempDir dir;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"inspect"},
                                                      {"inspect", "--width", "0", "x"},
                                                      {"inspect", "--height", "big", "x"},
                                                      {"inspect", "--bogus", "x"}})
        EXPECT_EQ(RunCli(arguments).exitCode, 2) << arguments.back();
    EXPECT_EQ(RunCli({"inspect", "--thumb", (dir / "none").string(), "x"}).exitCode, 1);
}
} // namespace
