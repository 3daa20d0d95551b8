#include "cli/run_options.h"

#include "model/sys_options.h"

namespace
{
// A whole number within [0, maximum]; an error text otherwise.
std::string TakeNumber(Args& args, const std::string& flag, std::int64_t maximum, std::optional<std::int64_t>& into)
{
    const auto text = args.TakeValue(flag);
    if (!text)
        return {};
    const auto value = ParseInteger(*text);
    if (!value || *value < 0 || *value > maximum)
        return flag + " takes a whole number from 0 to " + std::to_string(maximum) + ", got " + *text;
    into = *value;
    return {};
}
} // namespace

std::string RunOptionValues::Take(Args& args)
{
    const bool resumeFlag = args.TakeFlag("--resume");
    const bool restartFlag = args.TakeFlag("--restart");
    if (resumeFlag && restartFlag)
        return "--resume and --restart exclude each other";
    if (resumeFlag || restartFlag)
        resume = resumeFlag;
    json = args.TakeFlag("--json");
    verbose = args.TakeFlag("--verbose");
    // The limits of the options dialog; a pause after more than a day is surely a typing error.
    for (const std::string& error :
         {TakeNumber(args, "--connections", 50, connections), TakeNumber(args, "--delay", 999, delay),
          TakeNumber(args, "--retry", 99, retry), TakeNumber(args, "--timeout", 999, timeout),
          TakeNumber(args, "--pause-after", 86'400, pauseAfter)})
    {
        if (!error.empty())
            return error;
    }
    if (connections && *connections == 0)
        return "--connections takes a whole number from 1 to 50, got 0";
    return {};
}

void RunOptionValues::ApplyTo(CSysOptions& options) const
{
    options.threads = connections.value_or(options.threads);
    options.delay = delay.value_or(options.delay);
    options.retry = retry.value_or(options.retry);
    options.timeout = timeout.value_or(options.timeout);
}
