/*
 * Runs "profile list", "add", "set" and "remove" through CliFolder and reads the results back with
 * ProfileList from dir / "Fotorake.prf". CliProfile first saves a profile file that holds only the
 * built-in root profile, so ids handed out by add start at 1. The expected file size is 4 bytes
 * plus 124 per profile, which lets tests count records and detect any write. CliProfileRemoval
 * builds a project whose root record and one task each use a profile, to check that a profile in
 * use, the root profile and an absent id are refused with exit code 1 while an unused profile
 * goes. Bad assignments are usage errors with exit code 2 and leave the file byte for byte
 * unchanged.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/profile_defaults.h"
#include "model/profile_list.h"
#include "tests/support/cli_folder.h"

using namespace fotorake;

namespace
{
// Over a profile file that holds the root profile alone, so that new profiles are numbered from 1.
class CliProfile : public ::testing::Test, public CliFolder
{
protected:
    // AddProfile's result is asserted above -1, and SaveProfiles must report exactly one record
    // saved.
    void SetUp() override
    {
        ProfileList profiles;
        ASSERT_GT(profiles.AddProfile(BuiltInRootProfile()), -1);
        ASSERT_EQ(profiles.SaveProfiles(dir / "Fotorake.prf"), 1);
    }

    // EXPECT_EQ rather than ASSERT_EQ because an ASSERT cannot appear in a function that returns a
    // value. A failed load is reported and the caller still gets a list.
    [[nodiscard]] ProfileList LoadedProfiles() const
    {
        ProfileList profiles;
        EXPECT_EQ(profiles.LoadProfiles(dir / "Fotorake.prf"), 1);
        return profiles;
    }
};

// A settings folder that never had a profile file offers the ready profiles beside the root one; listing
// them writes nothing.
TEST_F(CliProfile, AFreshListShowsTheRootAndTheReadyProfilesAndWritesNothing)
{
    // Removes the file SetUp wrote, to stand for a settings folder that never had one.
    std::filesystem::remove(dir / "Fotorake.prf");
    const CliResult result = Cli({"profile", "list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The text format is a tab-separated header followed by one row per profile. Boolean switches
    // print as 0 or 1, and the three ready profiles after the root differ only in minWidth,
    // minHeight and onlyAnimations.
    EXPECT_EQ(result.out, "id\tname\tminSize\tmaxSize\tminDepth\tmaxDepth\tminWidth\tmaxWidth\tminHeight\tmaxHeight"
                          "\tgetJpg\tminDpi\tmaxDpi\tgetGif\tonlyAnimatedGif\tgetBmp\tgetTif\tgetPcx\tgetPng\tgetMpg"
                          "\tgetRm\tgetAvi\tgetWmf\tgetAsf\tgetWebp\tgetAvif\tgetSvg\tonlyAnimations\n"
                          "0\tProfile\t0\t0\t0\t0\t0\t0\t0\t0\t1\t0\t0\t1\t0\t1\t1\t1\t1\t0\t0\t0\t1\t0"
                          "\t1\t1\t0\t0\n"
                          "1\tPhotos\t0\t0\t0\t0\t400\t0\t300\t0\t1\t0\t0\t1\t0\t1\t1\t1\t1\t0\t0\t0\t1\t0"
                          "\t1\t1\t0\t0\n"
                          "2\tNo icons\t0\t0\t0\t0\t64\t0\t64\t0\t1\t0\t0\t1\t0\t1\t1\t1\t1\t0\t0\t0\t1\t0"
                          "\t1\t1\t0\t0\n"
                          "3\tAnimations only\t0\t0\t0\t0\t0\t0\t0\t0\t1\t0\t0\t1\t0\t1\t1\t1\t1\t0\t0\t0\t1\t0"
                          "\t1\t1\t0\t1\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "Fotorake.prf")) << "listing writes nothing";
}

TEST_F(CliProfile, AddPrintsTheNewIdAndStoresTheGivenFields)
{
    // minDpi takes negative numbers, unlike the size fields. getGif=0 turns off a switch the root
    // has on.
    CliResult result = Cli({"profile", "add", "big", "minWidth=800", "getGif=0", "minDpi=-5"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\n");
    // Without a name, add still succeeds and names the profile from its id, as the check on
    // profile 2 below shows.
    result = Cli({"profile", "add"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "2\n");

    const ProfileList profiles = LoadedProfiles();
    const ProfileRecord* big = profiles.FindProfile(1);
    ASSERT_NE(big, nullptr);
    EXPECT_STREQ(big->name, "big");
    EXPECT_EQ(big->minWidth, 800u);
    EXPECT_EQ(big->minDpi, -5);
    EXPECT_EQ(big->getGif, 0);
    ASSERT_NE(profiles.FindProfile(2), nullptr);
    EXPECT_STREQ(profiles.FindProfile(2)->name, "new profile 2");
}

TEST_F(CliProfile, SetChangesOnlyTheGivenFields)
{
    ASSERT_EQ(Cli({"profile", "add", "big", "minWidth=800", "getGif=0", "minDpi=-5"}).exitCode, 0);
    ASSERT_EQ(Cli({"profile", "add"}).exitCode, 0);
    // 4294967295 is the largest value maxSize accepts, as the refusal of 4294967296 further down
    // shows.
    const CliResult result = Cli({"profile", "set", "1", "maxSize=4294967295", "name=Large", "onlyAnimatedGif=1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Root plus the two added profiles: 4 + 3 * 124 bytes. set rewrote the record in place and
    // added none.
    EXPECT_EQ(std::filesystem::file_size(dir / "Fotorake.prf"), 4u + 3 * 124);

    const ProfileList profiles = LoadedProfiles();
    const ProfileRecord* large = profiles.FindProfile(1);
    ASSERT_NE(large, nullptr);
    EXPECT_STREQ(large->name, "Large");
    // Fields left out of the set command keep what add stored.
    EXPECT_EQ(large->minWidth, 800u);
    EXPECT_EQ(large->maxSize, 4294967295u);
    EXPECT_EQ(large->minDpi, -5);
    EXPECT_EQ(large->getGif, 0);
    EXPECT_EQ(large->onlyAnimatedGif, 1);
}

// WebP and AVIF are taken while their bytes hold 0, as in every profile written before the switches.
TEST_F(CliProfile, TodaysFormatSwitchesAreStoredInTheReservedBytes)
{
    // getWebp is a positive switch on the command line but is stored inverted: getWebp=0 sets
    // skipWebp to 1, and an untouched getAvif leaves skipAvif at 0.
    ASSERT_EQ(Cli({"profile", "add", "modern", "getWebp=0", "getSvg=1", "onlyAnimations=1"}).exitCode, 0);
    ProfileList profiles = LoadedProfiles();
    const ProfileRecord* modern = profiles.FindProfile(1);
    ASSERT_NE(modern, nullptr);
    EXPECT_EQ(modern->skipWebp, 1);
    EXPECT_EQ(modern->skipAvif, 0);
    EXPECT_EQ(modern->getSvg, 1);
    EXPECT_EQ(modern->onlyAnimations, 1);

    // Setting getWebp=1 and getAvif=0 flips both stored bytes, so skipWebp becomes 0 and skipAvif
    // 1.
    ASSERT_EQ(Cli({"profile", "set", "1", "getWebp=1", "getAvif=0"}).exitCode, 0);
    profiles = LoadedProfiles();
    EXPECT_EQ(profiles.FindProfile(1)->skipWebp, 0);
    EXPECT_EQ(profiles.FindProfile(1)->skipAvif, 1);
    const CliResult listed = Cli({"--format", "json", "profile", "list"});
    // The JSON listing turns the skip bytes back into getWebp and getAvif, so readers never see
    // the inverted form.
    EXPECT_NE(listed.out.find(R"("getAsf":0,"getWebp":1,"getAvif":0,"getSvg":1,"onlyAnimations":1})"),
              std::string::npos)
        << listed.out;
    // These switches take only 0 or 1, like the older ones.
    EXPECT_EQ(Cli({"profile", "set", "1", "getWebp=2"}).exitCode, 2);
}

TEST_F(CliProfile, ListsAsJson)
{
    ASSERT_EQ(Cli({"profile", "add", "Large", "maxSize=4294967295"}).exitCode, 0);
    const CliResult result = Cli({"--format", "json", "profile", "list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The JSON object opens with id and name, and the 32-bit maximum prints as an unsigned number.
    EXPECT_NE(result.out.find(R"({"id":1,"name":"Large","minSize":0,"maxSize":4294967295,)"), std::string::npos)
        << result.out;
}

TEST_F(CliProfile, BadAssignmentsAreUsageErrorsAndChangeNothing)
{
    ASSERT_EQ(Cli({"profile", "add", "keep"}).exitCode, 0);
    const std::string before = ReadFileBytes(dir / "Fotorake.prf");
    // Each line breaks a different rule: a negative unsigned field, a switch above 1, the
    // read-only id, a minDpi beyond its range, maxSize one past 4294967295, set with nothing to
    // set, an unknown field, a non-numeric id and an unknown subcommand.
    const std::vector<std::vector<std::string>> commands = {
        {"profile", "set", "1", "minWidth=-1"},
        {"profile", "set", "1", "getGif=2"},
        {"profile", "set", "1", "id=5"},
        {"profile", "set", "1", "minDpi=40000"},
        {"profile", "set", "1", "maxSize=4294967296"},
        {"profile", "set", "1"},
        {"profile", "add", "x", "nope=1"},
        {"profile", "set", "one", "minWidth=1"},
        {"profile", "frobnicate"},
    };
    for (const auto& command : commands)
    {
        const auto result = Cli(command);
        EXPECT_EQ(result.exitCode, 2) << command.back() << ": " << result.err;
        EXPECT_FALSE(result.err.empty());
    }
    // A well-formed set on an id that does not exist is a failure (1), not a usage error (2).
    EXPECT_EQ(Cli({"profile", "set", "9", "minWidth=1"}).exitCode, 1);
    // Byte comparison of the whole file proves none of the ten commands wrote anything.
    EXPECT_TRUE(ReadFileBytes(dir / "Fotorake.prf") == before);
}

// Three profiles: the project's default (2), the one its task "walls" uses (3) and an unused one (1).
class CliProfileRemoval : public CliProfile
{
protected:
    // After the root-only SetUp, the three adds give ids 1, 2 and 3. Record 0 of the new project
    // is set to profile 2 and the task "walls" to profile 3, leaving profile 1 unused.
    void SetUp() override
    {
        CliProfile::SetUp();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Cli({"profile", "add"}).exitCode, 0);
        ASSERT_EQ(Cli({"new", project}).exitCode, 0);
        ASSERT_EQ(Cli({"task", "set", project, "0", "--profile", "2"}).exitCode, 0);
        ASSERT_EQ(Cli({"task", "add", project, "http://example.com/", "--profile", "3", "--name", "walls"}).exitCode,
                  0);
    }
};

TEST_F(CliProfileRemoval, RefusalsPrintTheirMessagesAndChangeNothing)
{
    struct Case
    {
        const char* id;
        int exitCode;
        const char* message;
    };
    // The root and a missing id are checked the same way as profiles in use, and each message ends
    // with a newline as the whole of standard error.
    const Case cases[] = {
        {"0", 1, "The root profile can't be removed.\n"},
        {"9", 1, "No profile with id 9.\n"},
        {"2", 1, "Sorry, can't remove this profile: the project's default options use it.\n"},
        {"3", 1, "Sorry, can't remove this profile: the task 'walls' uses it.\n"},
    };
    for (const auto& c : cases)
    {
        const auto result = Cli({"profile", "remove", c.id, "--project", project});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.id;
        EXPECT_EQ(result.err, c.message);
    }
    // Root plus three added profiles: none of the four refusals removed a record.
    EXPECT_EQ(std::filesystem::file_size(dir / "Fotorake.prf"), 4u + 4 * 124);
}

TEST_F(CliProfileRemoval, AnUnusedProfileGoesAndItsIdIsNotReused)
{
    const auto result = Cli({"profile", "remove", "1", "--project", project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(std::filesystem::file_size(dir / "Fotorake.prf"), 4u + 3 * 124);
    // Profiles 0, 2 and 3 remain, yet add hands out 4, so a freed id is never given again.
    EXPECT_EQ(Cli({"profile", "add"}).out, "4\n");
}

TEST_F(CliProfile, RemovalChecksTheRememberedProjectByDefault)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Cli({"profile", "add"}).exitCode, 0);
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    ASSERT_EQ(Cli({"task", "set", project, "0", "--profile", "2"}).exitCode, 0);
    // Without --project, remove checks the project named by RECENT in the [PROJECT] section of
    // Fotorake.conf.
    WriteFileBytes(dir / "Fotorake.conf", "[PROJECT]\nRECENT=" + project + "\n");
    const auto result = Cli({"profile", "remove", "2"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Sorry, can't remove this profile: the project's default options use it.\n");
}
} // namespace
