/*
 * Reads a run's command-line flags into RunOptionValues and later lays them over the system
 * options. Take removes the flags from Args and returns the first error. Number flags that stand
 * for a system option are held to that option's range from SystemOptionRange. ApplyTo replaces
 * only the limits that were given and leaves the others as loaded.
 */
#include "cli/run_options.h"

#include "cli/option_ranges.h"
#include "model/system_options.h"

namespace fotorake
{

namespace
{
// A whole number within the range; an error text otherwise.
std::string TakeNumber(Args& args, const std::string& flag, ValueRange range, std::optional<std::int64_t>& into)
{
    // An absent flag is no error and leaves into untouched; into is set only after a successful
    // parse.
    const auto text = args.TakeValue(flag);
    if (!text)
        return {};
    const auto value = ParseInRange(*text, range);
    if (!value)
        return RangeMessage(flag, range, *text);
    into = *value;
    return {};
}

// The flags that stand in for a system option take that option's range.
ValueRange DownloadRange(std::string_view key)
{
    // An option with no range falls back to a default-built ValueRange.
    return SystemOptionRange("DOWNLOAD", key).value_or(ValueRange{});
}
} // namespace

std::string RunOptionValues::Take(Args& args)
{
    // Both flags are taken before the check, so neither is left in args; when neither is given,
    // resume stays empty and the question is asked.
    const bool resumeFlag = args.TakeFlag("--resume");
    const bool restartFlag = args.TakeFlag("--restart");
    if (resumeFlag && restartFlag)
        return "--resume and --restart exclude each other";
    if (resumeFlag || restartFlag)
        resume = resumeFlag;
    const bool updateFlag = args.TakeFlag("--update");
    const bool noUpdateFlag = args.TakeFlag("--no-update");
    if (updateFlag && noUpdateFlag)
        return "--update and --no-update exclude each other";
    if (updateFlag || noUpdateFlag)
        update = updateFlag;
    // Plain flags are read fresh on each call, so they are false when absent.
    json = args.TakeFlag("--json");
    log = args.TakeValue("--log");
    verbose = args.TakeFlag("--verbose");
    noExtendedLinks = args.TakeFlag("--no-extended-links");
    ignoreRobots = args.TakeFlag("--ignore-robots");
    // A pause after more than a day is surely a typing error.
    for (const std::string& error : {TakeNumber(args, "--connections", DownloadRange("THREAD"), connections),
                                     TakeNumber(args, "--delay", DownloadRange("DELAY"), delay),
                                     TakeNumber(args, "--retry", DownloadRange("RETRY"), retry),
                                     TakeNumber(args, "--timeout", DownloadRange("TIMEOUT"), timeout),
                                     TakeNumber(args, "--pause-after", {1, 86'400}, pauseAfter),
                                     TakeNumber(args, "--delay-ms", DownloadRange("DELAYMS"), delayMs),
                                     TakeNumber(args, "--per-host", DownloadRange("PERHOST"), perHost),
                                     TakeNumber(args, "--page-mb", DownloadRange("PAGEMB"), pageMegabytes)})
    {
        // A braced list is evaluated left to right in full before the loop starts. Every number
        // flag is therefore taken even when an earlier one is wrong, and the first error in list
        // order is returned.
        if (!error.empty())
            return error;
    }
    return {};
}

void RunOptionValues::ApplyTo(SystemOptions& options) const
{
    // value_or keeps the loaded value for each limit that was not given.
    options.threads = connections.value_or(options.threads);
    options.delay = delay.value_or(options.delay);
    options.retry = retry.value_or(options.retry);
    options.timeout = timeout.value_or(options.timeout);
    if (update)
        options.update = *update ? 1 : 0;
    if (noExtendedLinks)
        options.extendedLinks = 0;
    if (delayMs)
        options.delayMs = delayMs;
    options.perHost = perHost.value_or(options.perHost);
    options.pageMegabytes = pageMegabytes.value_or(options.pageMegabytes);
    // --ignore-robots only turns robots off; leaving it out keeps the loaded setting.
    if (ignoreRobots)
        options.robots = 0;
}

} // namespace fotorake
