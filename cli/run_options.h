#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/args.h"

namespace fotorake
{

class SystemOptions;

// The options of a run on the command line. The limits override the system options for this run only.
struct RunOptionValues
{
    std::optional<bool> resume; // --resume (true) or --restart (false); none: the question is asked
    std::optional<std::int64_t> connections;
    std::optional<std::int64_t> delay; // seconds
    std::optional<std::int64_t> retry;
    std::optional<std::int64_t> timeout;    // seconds
    std::optional<std::int64_t> pauseAfter; // seconds
    std::optional<std::int64_t> delayMs;
    std::optional<std::int64_t> perHost;
    std::optional<std::int64_t> pageMegabytes;
    bool ignoreRobots = false;
    std::optional<std::string> log; // --log FILE, or "-" for standard error
    std::optional<bool> update;     // --update or --no-update; none: DOWNLOAD/UPDATE
    bool json = false;
    bool verbose = false;
    bool noExtendedLinks = false; // --no-extended-links

    // Takes the flags from args; an empty result, or what is wrong.
    [[nodiscard]] std::string Take(Args& args);
    // The system options with the values given put in their place.
    void ApplyTo(SystemOptions& options) const;
};

} // namespace fotorake
