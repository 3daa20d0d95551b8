/*
 * Checks where fotorake-cli keeps its profile file. It goes in --config-dir when that is given,
 * otherwise under XDG_CONFIG_HOME, and never beside the program. An older profile file beside the
 * program is read and copied into the settings folder, while the original is left unchanged. The
 * fixture runs a private copy of the program from its own bin folder and redirects XDG_CONFIG_HOME
 * into the test's folder, so every file written can be counted.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_cli.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// fotorake-cli copied into a folder of its own, so that what it leaves beside itself can be seen, with
// the settings folder of the environment moved into the test's folder too.
class ProgramCopy : public ::testing::Test
{
protected:
    ProgramCopy()
    {
        std::filesystem::create_directory(bin);
        std::filesystem::copy_file(built, bin / "fotorake-cli");
    }

    [[nodiscard]] std::size_t FilesIn(const std::filesystem::path& folder) const
    {
        // A folder that does not exist sets error and gives 0 instead of throwing; FilesIn(xdg)
        // relies on this when nothing was written there.
        std::error_code error;
        std::size_t count = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); ++it)
            count += it->is_regular_file() ? 1 : 0;
        return count;
    }

    TempDir dir;
    const std::filesystem::path bin = dir / "bin";
    const std::filesystem::path xdg = dir / "xdg";
    // Declared before program, so the original FOTORAKE_CLI is read before the next member points
    // it at the copy. Members initialise in declaration order, and the constructor body copies
    // from this path.
    const std::string built = std::getenv("FOTORAKE_CLI");
    ScopedEnvironment program{"FOTORAKE_CLI", (bin / "fotorake-cli").string()};
    ScopedEnvironment config{"XDG_CONFIG_HOME", xdg.string()};
};
} // namespace

TEST_F(ProgramCopy, ConfigDirHoldsTheProfileFileAndNothingGoesElsewhere)
{
    const std::string settings = (dir / "settings").string();
    const CliResult added = RunCli({"--config-dir", settings, "profile", "add", "Mine", "minWidth=100"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "settings" / "Fotorake.prf"));
    // The copied program is the only file in bin, so nothing was written beside it.
    EXPECT_EQ(FilesIn(bin), 1u) << "only the program itself";
    EXPECT_EQ(FilesIn(xdg), 0u);

    // Without --config-dir the settings folder of the environment holds it.
    ASSERT_EQ(RunCli({"profile", "add", "Other"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(xdg / "Tarnwell" / "Fotorake.prf"));
    EXPECT_EQ(FilesIn(bin), 1u);
}

TEST_F(ProgramCopy, AProfileFileBesideTheProgramIsReadAndThenKeptInTheSettingsFolder)
{
    const std::filesystem::path beside = bin / "Fotorake.prf";
    // --profiles writes this first file beside the program, before any settings folder exists.
    ASSERT_EQ(RunCli({"--profiles", beside.string(), "profile", "add", "Old", "minWidth=7"}).exitCode, 0);
    const std::string before = ReadFileBytes(beside);
    const std::string settings = (dir / "settings").string();

    const CliResult listed = RunCli({"--config-dir", settings, "profile", "list"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("Old"), std::string::npos) << listed.out;
    // Listing with an empty settings folder copies the old file there unchanged.
    EXPECT_EQ(ReadFileBytes(dir / "settings" / "Fotorake.prf"), before);

    ASSERT_EQ(RunCli({"--config-dir", settings, "profile", "add", "New"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(beside), before) << "the old file is left as it was";
    EXPECT_NE(RunCli({"--config-dir", settings, "profile", "list"}).out.find("New"), std::string::npos);
}
