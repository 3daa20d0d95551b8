#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace fotorake
{

// A number field of a flat JSON object; -1 when it is missing.
[[nodiscard]] long long JsonNumber(const std::string& json, const std::string& key);
// A text field of a flat JSON object; empty when it is missing.
[[nodiscard]] std::string JsonText(const std::string& json, const std::string& key);
// The stored names that `pictures --format json` lists, each as often as it is listed.
[[nodiscard]] std::multiset<std::string> ListedNames(const std::string& json);

// fotorake-cli with its settings, its profile file and the project "p.FRP" in one temporary folder.
class CliFolder
{
public:
    [[nodiscard]] CliResult Cli(std::vector<std::string> arguments, const std::string& input = {}) const;
    [[nodiscard]] std::unique_ptr<CliProcess> Start(std::vector<std::string> arguments) const;
    // The options that keep a run of fotorake-cli inside the folder, put before the given arguments.
    [[nodiscard]] std::vector<std::string> InFolder(std::vector<std::string> arguments) const;

    // The stored names of the project's picture list, and the files below its picture folder's
    // subfolders in the same form ("c\name.ext", a file ".webp" as its record names it, ".wbp").
    [[nodiscard]] std::multiset<std::string> Listed() const;
    [[nodiscard]] std::multiset<std::string> StoredFiles() const;
    [[nodiscard]] std::size_t LogRows() const;
    [[nodiscard]] bool Paused() const;

    TempDir dir;
    const std::string project = (dir / "p.FRP").string();
    const std::filesystem::path folder = dir / "p.files/";
};

// A test of runs through fotorake-cli: its folder set to run without the pause between connections.
class CliFixture : public ::testing::Test, public CliFolder
{
protected:
    CliFixture();
};

} // namespace fotorake
