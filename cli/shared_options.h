#pragma once

#include <optional>
#include <string>

#include "cli/args.h"
#include "cli/cli_context.h"

namespace fotorake
{

// The global options that may stand before the command or after it.
struct SharedOptions
{
    std::optional<OutputFormat> format;
    bool quiet = false;
    std::optional<bool> answer; // --yes / --no
    bool passwordFromStdin = false;

    // Puts the choices into the context; what was not given keeps the context's default.
    void ApplyTo(CliContext& context) const;
};

// Takes the shared options out of args, first from the words before the command, then from the command's
// own: the first --format counts, and --yes or --no after the command overrides one before it. A usage
// message for a --format that is neither text nor json, else empty.
[[nodiscard]] std::string TakeSharedOptions(Args& args, SharedOptions& options);

} // namespace fotorake
