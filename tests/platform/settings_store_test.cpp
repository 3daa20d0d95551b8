#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

TEST(IniSettingsStore, MissingFileReadsAsDefaults)
{
    TempDir dir;
    IniSettingsStore store(dir / "none" / "Fotorake.conf");
    EXPECT_EQ(store.GetInt("DOWNLOAD", "THREAD", 5), 5);
    EXPECT_EQ(store.GetString("CONNECTION", "AGENT", "x"), "x");
}

TEST(IniSettingsStore, WritesWithOwnerOnlyModeAndReadsBack)
{
    TempDir dir;
    const auto file = dir / "Tarnwell" / "Fotorake.conf";
    {
        IniSettingsStore store(file);
        store.SetInt("DOWNLOAD", "THREAD", 12);
        store.Set("CONNECTION", "PROXYPASSWD", "se=cret\nline2\\");
        ASSERT_TRUE(store.Flush());
    }
    struct stat info
    {
    };
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    IniSettingsStore again(file);
    EXPECT_EQ(again.GetInt("DOWNLOAD", "THREAD", 5), 12);
    EXPECT_EQ(again.GetString("CONNECTION", "PROXYPASSWD", ""), "se=cret\nline2\\");
    EXPECT_EQ(ListFolder(dir / "Tarnwell"), std::vector<std::string>{"Fotorake.conf"});
}

TEST(IniSettingsStore, FlushKeepsKeysWrittenByAnotherProgram)
{
    TempDir dir;
    const auto file = dir / "Fotorake.conf";
    IniSettingsStore first(file);
    IniSettingsStore second(file);
    first.SetInt("PROJECT", "LASTNUM", 7);
    ASSERT_TRUE(first.Flush());
    second.SetInt("DOWNLOAD", "DELAY", 0);
    ASSERT_TRUE(second.Flush());
    IniSettingsStore reread(file);
    EXPECT_EQ(reread.GetInt("PROJECT", "LASTNUM", 0), 7);
    EXPECT_EQ(reread.GetInt("DOWNLOAD", "DELAY", 5), 0);
}

TEST(IniSettingsStore, GarbledFileNeverCrashesAndKeepsWhatParses)
{
    TempDir dir;
    const auto file = dir / "Fotorake.conf";
    using namespace std::string_literals;
    WriteFileBytes(file, "\x01\xff[DOWNLOAD\nTHREAD=9\n[DOWNLOAD]\nDELAY=abc\nRETRY=7\n=x\nnoequals\n"
                         "[BROWSER]\r\nPICPERPAGE=30\r\n\0\0\0"s);
    IniSettingsStore store(file);
    EXPECT_EQ(store.GetInt("DOWNLOAD", "THREAD", 5), 5); // under an unclosed header: ignored
    EXPECT_EQ(store.GetInt("DOWNLOAD", "DELAY", 5), 5);  // not a number: default
    EXPECT_EQ(store.GetInt("DOWNLOAD", "RETRY", 3), 7);
    EXPECT_EQ(store.GetInt("BROWSER", "PICPERPAGE", 24), 30);
}

TEST(IniSettingsStore, FlushFailsCleanlyWhenFolderCannotBeWritten)
{
    TempDir dir;
    WriteFileBytes(dir / "blocker", "a file where a folder should be");
    IniSettingsStore store(dir / "blocker" / "Fotorake.conf");
    store.SetInt("DOWNLOAD", "THREAD", 1);
    EXPECT_FALSE(store.Flush());
}
