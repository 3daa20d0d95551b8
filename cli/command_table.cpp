#include "cli/command_table.h"

#include "cli/commands.h"

std::span<const CliCommand> CliCommands()
{
    static const CliCommand kCommands[] = {
        {"options", "[SECTION/KEY=VALUE ...]", "print every system option, or set the given ones", RunOptions},
    };
    return kCommands;
}
