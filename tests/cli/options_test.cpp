#include <gtest/gtest.h>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

TEST(CliOptions, FreshConfigPrintsEveryKeyWithItsDefault)
{
    TempDir dir;
    const auto result = RunCli({"--config-dir", dir.Path().string(), "options"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "CONNECTION/USEPROXY=0\n"
                          "CONNECTION/PROXYADDRESS=\n"
                          "CONNECTION/PROXYPORT=0\n"
                          "CONNECTION/PROXYUSER=\n"
                          "CONNECTION/PROXYPASSWD=\n"
                          "CONNECTION/AGENT=Fotorake 1.0\n"
                          "DOWNLOAD/THREAD=5\n"
                          "DOWNLOAD/DELAY=5\n"
                          "DOWNLOAD/FREESPACE=20\n"
                          "DOWNLOAD/RETRY=3\n"
                          "DOWNLOAD/TIMEOUT=180\n"
                          "DOWNLOAD/NOCOOKIE=0\n"
                          "DIAL/AUTODAIL=0\n"
                          "DIAL/AUTODISCONNECT=0\n"
                          "DIAL/RETRY=0\n"
                          "BROWSER/PICPERPAGE=24\n"
                          "BROWSER/THUMBWIDTH=100\n"
                          "BROWSER/THUMBHEIGHT=90\n"
                          "BROWSER/AUTOSEL=1\n"
                          "BROWSER/SAVETHUMB=1\n"
                          "BROWSER/FITPAGE=1\n"
                          "BROWSER/EXTVIEWER=\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "Fotorake.conf")) << "printing must not write";
}

TEST(CliOptions, RangeRuleAppliesOnWriteAndRead)
{
    TempDir dir;
    const std::string config = dir.Path().string();
    auto result = RunCli({"--config-dir", config, "options", "DOWNLOAD/THREAD=80", "CONNECTION/PROXYPORT=8080"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("DOWNLOAD/THREAD=50\n"), std::string::npos);
    EXPECT_NE(result.out.find("CONNECTION/PROXYPORT=8080\n"), std::string::npos);

    // A value stored out of range by hand reads back as the maximum.
    WriteFileBytes(dir / "Fotorake.conf", "[DOWNLOAD]\nTHREAD=-1\nRETRY=1000\n");
    result = RunCli({"--config-dir", config, "options"});
    EXPECT_NE(result.out.find("DOWNLOAD/THREAD=50\n"), std::string::npos);
    EXPECT_NE(result.out.find("DOWNLOAD/RETRY=99\n"), std::string::npos);
    EXPECT_NE(result.out.find("CONNECTION/PROXYPORT=0\n"), std::string::npos);
}

TEST(CliOptions, UnknownKeyOrBadValueIsAUsageError)
{
    TempDir dir;
    for (const char* assignment : {"DOWNLOAD/NOPE=1", "DOWNLOAD/THREAD=many", "THREAD=1"})
    {
        const auto result = RunCli({"--config-dir", dir.Path().string(), "options", assignment});
        EXPECT_EQ(result.exitCode, 2) << assignment;
        EXPECT_FALSE(result.err.empty());
    }
}
