#pragma once

#include <cstdint>
#include <optional>

#include "cli/cli_context.h"
#include "cli/run_options.h"

namespace fotorake
{

class CliProject;
class PictureLibrary;

// Runs the project's enabled tasks, or only the one given, to the end of the run: a live status on a
// terminal, Ctrl-C pausing (a second one aborting), and the counters at the end, as text or one JSON
// object. The project must be open with its picture database. Returns the exit status: 0 completed,
// 3 paused or aborted, 1 when no run could be made or a pause could not save its state, 2 when
// --resume finds no paused run.
[[nodiscard]] int RunProjectFromCli(CliContext& context, CliProject& project, PictureLibrary& pictures,
                                    const RunOptionValues& values, std::optional<std::uint32_t> onlyTask);

} // namespace fotorake
