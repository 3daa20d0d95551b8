/*
 * Collects the global flags that may appear before and after the command into SharedOptions, then
 * copies them into the CliContext. TakeSharedOptions can run once for each group of words, and
 * every field merges with what an earlier call found.
 */
#include "cli/shared_options.h"

namespace fotorake
{

void SharedOptions::ApplyTo(CliContext& context) const
{
    if (format)
        context.format = *format;
    context.quiet = quiet;
    context.answer = answer;
    context.passwordFromStdin = passwordFromStdin;
}

std::string TakeSharedOptions(Args& args, SharedOptions& options)
{
    if (const auto format = args.TakeValue("--format"))
    {
        if (*format != "json" && *format != "text")
            return "--format takes text or json";
        // Only the first valid --format is kept, but a later one is still checked and may still
        // fail.
        if (!options.format)
            options.format = *format == "json" ? OutputFormat::Json : OutputFormat::Text;
    }
    options.quiet = args.TakeFlag("--quiet") || options.quiet;
    if (args.TakeFlag("--yes"))
        options.answer = true;
    // --no is tested after --yes, so when both appear in the same group the answer is false.
    if (args.TakeFlag("--no"))
        options.answer = false;
    options.passwordFromStdin = args.TakeFlag("--password-stdin") || options.passwordFromStdin;
    return {};
}

} // namespace fotorake
