#pragma once

#include <string>

namespace fotorake
{

class SystemOptions;
struct CliCommand;

// The help of the whole tool: usage, global options, commands and exit statuses.
[[nodiscard]] std::string ToolHelp();
// The help of one command: its usage, summary and every flag it takes with its default; the defaults of
// the run flags are the system options as they are now set.
[[nodiscard]] std::string CommandHelp(const CliCommand& command, const SystemOptions& current);

} // namespace fotorake
