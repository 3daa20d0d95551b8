#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/cli_context.h"

namespace fotorake
{

struct BulkResult;
class CliLibrary;

// The arguments every picture library command on a task or on pictures takes: PROJECT.FRP, then
// --task ID or a list of --id PICTURE_ID.
struct LibraryTarget
{
    std::string project;
    std::int32_t taskId = 0;
    std::vector<std::uint32_t> pictureIds;
};

// Takes the project, --task and (when allowed) --id; a usage message when they are malformed.
[[nodiscard]] std::optional<LibraryTarget> TakeLibraryTarget(CliContext& context, Args& args, bool allowIds,
                                                             int& status);

// TakeLibraryTarget for a command that takes nothing more, with the target's project opened in library.
// Nothing after telling why, with status set to the exit status.
[[nodiscard]] std::optional<LibraryTarget> OpenLibraryTarget(CliContext& context, Args& args, bool allowIds,
                                                             CliLibrary& library, int& status);

// 3 when Cancel ended the operation, 1 when a picture's file operation failed, else 0.
[[nodiscard]] int BulkExitStatus(const BulkResult& result);

} // namespace fotorake
