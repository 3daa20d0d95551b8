/*
 * Splits the command line into global options and a command with its own arguments, then applies
 * shared options from both parts. It handles --version, a missing or unknown command and
 * per-command --help before it fills in the settings, the profile path and the prompter in the
 * context and runs the command. A JSON run that fails without its own error report gets one error
 * object, built from the prompter's last message.
 */
#include <iostream>
#include <unistd.h>

#include "cli/command_help.h"
#include "cli/command_table.h"
#include "cli/shared_options.h"
#include "cli/terminal_prompter.h"
#include "model/system_options.h"
#include "platform/app_paths.h"

using namespace fotorake;

namespace
{
const CliCommand* FindCommand(std::string_view name)
{
    for (const auto& command : CliCommands())
    {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    // The command is the first word that is neither a global option nor its value; the rest is its.
    const char* commandName = nullptr;
    std::size_t commandIndex = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        // These three take a value, so the next word is skipped. For "--format json pictures
        // a.frp" the command is "pictures" at index 2, the globals are "--format json" and the
        // rest is "a.frp".
        if (word == "--config-dir" || word == "--profiles" || word == "--format")
        {
            ++i;
            continue;
        }
        if (word.rfind("--", 0) != 0)
        {
            commandName = words[i].c_str();
            commandIndex = i;
            break;
        }
    }
    std::vector<std::string> globals(words.begin(),
                                     commandName ? words.begin() + static_cast<long>(commandIndex) : words.end());
    std::vector<std::string> rest;
    if (commandName != nullptr)
        rest.assign(words.begin() + static_cast<long>(commandIndex) + 1, words.end());

    CliContext context;
    context.out = &std::cout;
    context.err = &std::cerr;
    Args global(globals);
    const bool help = global.TakeFlag("--help") || global.TakeFlag("-h");
    const bool version = global.TakeFlag("--version");
    const auto configDir = global.TakeValue("--config-dir");
    const auto profiles = global.TakeValue("--profiles");
    // Shared options may also follow the command; the command's own parser leaves them alone.
    Args args(rest);
    SharedOptions shared;
    for (Args* part : {&global, &args})
    {
        if (const std::string error = TakeSharedOptions(*part, shared); !error.empty())
            return context.Usage(error);
    }
    shared.ApplyTo(context);
    // Only the globals are checked for leftovers here; the rest is left to the command's own
    // parser.
    if (const auto leftover = global.Leftover(); !leftover.empty())
        return context.Usage(leftover);

    if (version)
    {
        std::cout << "fotorake-cli " FOTORAKE_VERSION "\n";
        return kExitOk;
    }
    // With no command, --help prints the tool help to standard output and succeeds; without --help
    // the help goes to standard error with the usage status.
    if (commandName == nullptr)
    {
        (help ? std::cout : std::cerr) << ToolHelp();
        return help ? kExitOk : kExitUsage;
    }
    const CliCommand* command = FindCommand(commandName);
    if (command == nullptr)
        return context.Usage(std::string("unknown command: ") + commandName);

    // The settings are built before the per-command --help check because CommandHelp shows the
    // current system options read from them.
    context.configFile =
        configDir ? std::filesystem::path(*configDir) / "Fotorake.conf" : IniSettingsStore::DefaultFile();
    context.settings = std::make_unique<IniSettingsStore>(context.configFile);
    if (args.TakeFlag("--help") || args.TakeFlag("-h"))
    {
        SystemOptions current;
        (void)current.ReadSysOptions(*context.settings);
        std::cout << CommandHelp(*command, current);
        return kExitOk;
    }
    context.profileFile =
        profiles ? std::filesystem::path(*profiles) : SettingsProfileFile(context.configFile.parent_path());
    auto prompter = std::make_unique<TerminalPrompter>(std::cin, std::cerr, context.answer, context.passwordFromStdin,
                                                       isatty(STDIN_FILENO) != 0);
    // This reference is taken before ownership moves into the context; the moved unique_ptr still
    // holds the same object, so LastMessage can read it afterwards.
    const TerminalPrompter& messages = *prompter;
    context.prompter = std::move(prompter);
    int status = kExitOk;
    try
    {
        status = command->run(context, args);
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory inside a command ends with this message instead of an uncaught
        // exception; other exceptions are not caught here.
        return context.Fail("Sorry, memory is low.");
    }
    // A script reading JSON gets one error object for every failure, also where the core told the user
    // in a message of its own.
    if (status != kExitOk && context.format == OutputFormat::Json && !context.errorReported)
        (void)context.Report(messages.LastMessage().empty() ? "failed" : messages.LastMessage(), status);
    return status;
}
