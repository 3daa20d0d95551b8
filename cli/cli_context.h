#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/prompter.h"
#include "platform/settings_store.h"

namespace fotorake
{

// Exit statuses of every command.
enum ExitCode : int
{
    kExitOk = 0,
    kExitFailed = 1,
    kExitUsage = 2,
    kExitCancelled = 3,      // paused, aborted or cancelled
    kExitNothingFetched = 4, // a run completed without fetching a single page or picture
};

enum class OutputFormat
{
    Text,
    Json
};

// What every command gets: the global choices of the command line and the shared services.
struct CliContext
{
    std::filesystem::path configFile;  // the settings file
    std::filesystem::path profileFile; // the profile file
    OutputFormat format = OutputFormat::Text;
    bool quiet = false;
    std::optional<bool> answer;     // --yes / --no
    bool passwordFromStdin = false; // --password-stdin
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    mutable bool errorReported = false; // a failure was reported through Fail, Usage or Report

    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<Prompter> prompter;

    // Reports a failure on standard error and returns kExitFailed.
    int Fail(const std::string& message) const;
    // Reports a usage error on standard error and returns kExitUsage.
    int Usage(const std::string& message) const;
    // Reports why the command ends with this status: the message as it is, or with --format json as
    // {"error": MESSAGE, "status": STATUS}. Returns the status.
    int Report(const std::string& message, int status) const;
};

} // namespace fotorake
