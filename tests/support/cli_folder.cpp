/*
 * Helpers for tests that run fotorake-cli. Regex readers pull fields and stored names out of its
 * JSON output. CliFolder puts the temporary settings and profile paths in front of each run's
 * arguments, then looks at the project's picture folder on disk: stored files, error-log rows and
 * pause files. CliFixture's constructor goes through the same Cli path to set the download delay
 * to zero before each test body runs.
 */
#include "tests/support/cli_folder.h"

#include <optional>
#include <regex>

#include "model/picture_folder.h"
#include "platform/stored_name.h"

namespace fotorake
{

long long JsonNumber(const std::string& json, const std::string& key)
{
    std::smatch match;
    // The first match anywhere in the text is taken, and no space may stand between the colon and
    // the value.
    if (!std::regex_search(json, match, std::regex("\"" + key + "\":(-?[0-9]+)")))
        return -1;
    return std::stoll(match[1]);
}

std::string JsonText(const std::string& json, const std::string& key)
{
    std::smatch match;
    // The value ends at the first quote; escapes are not interpreted here.
    if (!std::regex_search(json, match, std::regex("\"" + key + "\":\"([^\"]*)\"")))
        return {};
    return match[1];
}

std::multiset<std::string> ListedNames(const std::string& json)
{
    std::multiset<std::string> names;
    // The value may hold escaped characters, so an escaped quote does not end it early.
    const std::regex savedName("\"savedName\":\"((?:[^\"\\\\]|\\\\.)*)\"");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), savedName); it != std::sregex_iterator(); ++it)
        names.insert(std::regex_replace((*it)[1].str(), std::regex("\\\\\\\\"), "\\"));
    return names;
}

std::vector<std::string> CliFolder::InFolder(std::vector<std::string> arguments) const
{
    // The options go in front, ahead of the subcommand, so every run reads and writes only inside
    // the temporary folder.
    arguments.insert(arguments.begin(),
                     {"--config-dir", dir.Path().string(), "--profiles", (dir / "Fotorake.prf").string()});
    return arguments;
}

CliResult CliFolder::Cli(std::vector<std::string> arguments, const std::string& input) const
{
    return RunCli(InFolder(std::move(arguments)), input);
}

std::unique_ptr<CliProcess> CliFolder::Start(std::vector<std::string> arguments) const
{
    return std::make_unique<CliProcess>(InFolder(std::move(arguments)));
}

std::multiset<std::string> CliFolder::Listed() const
{
    // The list comes from the CLI itself, so it shows what the project file holds as the program
    // reads it.
    const CliResult listed = Cli({"pictures", project, "--format", "json"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    return ListedNames(listed.out);
}

std::multiset<std::string> CliFolder::StoredFiles() const
{
    std::multiset<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    {
        // folder ends in a slash, so its parent_path() is ".../p.files" itself; this skips files
        // lying directly in the picture folder and keeps only files in its subfolders.
        if (!entry.is_regular_file() || entry.path().parent_path() == folder.parent_path())
            continue;
        // The record's name of a file on disk ("c\\name.wbp" for "c/name.webp"), or the file's own.
        const std::string subfolder = entry.path().parent_path().filename().string();
        const std::string file = entry.path().filename().string();
        // Only one-letter subfolders are named by record; other folders, or files StoredNameOfFile
        // cannot name, fall back to "sub\file".
        const std::optional<std::string> stored =
            subfolder.size() == 1 ? StoredNameOfFile(subfolder[0], file) : std::nullopt;
        names.insert(stored.value_or(subfolder + "\\" + file));
    }
    return names;
}

std::size_t CliFolder::LogRows() const
{
    const std::string log = ReadFileBytes(folder / kErrorLogFile);
    std::size_t rows = 0;
    // A row counts only once its CRLF has been written, so a last row without one is not counted.
    for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
        ++rows;
    return rows;
}

bool CliFolder::Paused() const
{
    // The run counts as paused only when both pause files exist.
    return std::filesystem::exists(folder / kPauseVisitedFile) && std::filesystem::exists(folder / kPauseQueueFile);
}

CliFixture::CliFixture()
{
    // Runs before each test body, so no test waits out the pause between connections.
    const CliResult set = Cli({"options", "DOWNLOAD/DELAY=0"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
}

} // namespace fotorake
