#include <iostream>
#include <unistd.h>

#include "cli/command_table.h"
#include "cli/terminal_prompter.h"
#include "platform/app_paths.h"

namespace
{
void PrintHelp(std::ostream& out)
{
    out << "Usage: fotorake-cli [GLOBAL OPTIONS] COMMAND [ARGS]\n"
           "\n"
           "Global options:\n"
           "  --config-dir DIR     folder of the settings file (default $XDG_CONFIG_HOME/Tarnwell)\n"
           "  --profiles FILE      the profile file\n"
           "  --format text|json   listing format\n"
           "  --yes, --no          answer Yes/No questions\n"
           "  --password-stdin     read a project password from standard input\n"
           "  --quiet              no progress output\n"
           "\n"
           "Commands:\n";
    for (const auto& command : CliCommands())
        out << "  " << command.name << ' ' << command.usage << "\n      " << command.summary << '\n';
    out << "\n'fotorake-cli COMMAND --help' shows one command.\n";
}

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

int CliContext::Fail(const std::string& message) const
{
    *err << message << '\n';
    return kExitFailed;
}

int CliContext::Usage(const std::string& message) const
{
    *err << "fotorake-cli: " << message << "\n(see --help)\n";
    return kExitUsage;
}

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    // The command is the first word that is neither a global option nor its value; the rest is its.
    const char* commandName = nullptr;
    std::size_t commandIndex = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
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
    const auto configDir = global.TakeValue("--config-dir");
    const auto profiles = global.TakeValue("--profiles");
    const auto format = global.TakeValue("--format");
    context.quiet = global.TakeFlag("--quiet");
    if (global.TakeFlag("--yes"))
        context.answer = true;
    if (global.TakeFlag("--no"))
        context.answer = false;
    context.passwordFromStdin = global.TakeFlag("--password-stdin");
    // Global options may also follow the command; the command's own parser leaves them alone.
    Args args(rest);
    if (const auto value = args.TakeValue("--format"); value && !format)
        context.format = *value == "json" ? OutputFormat::Json : OutputFormat::Text;
    if (format)
        context.format = *format == "json" ? OutputFormat::Json : OutputFormat::Text;
    if ((format && *format != "json" && *format != "text"))
        return context.Usage("--format takes text or json");
    context.quiet = args.TakeFlag("--quiet") || context.quiet;
    if (args.TakeFlag("--yes"))
        context.answer = true;
    if (args.TakeFlag("--no"))
        context.answer = false;
    context.passwordFromStdin = args.TakeFlag("--password-stdin") || context.passwordFromStdin;
    if (const auto leftover = global.Leftover(); !leftover.empty())
        return context.Usage(leftover);

    if (commandName == nullptr)
    {
        PrintHelp(help ? std::cout : std::cerr);
        return help ? kExitOk : kExitUsage;
    }
    const CliCommand* command = FindCommand(commandName);
    if (command == nullptr)
        return context.Usage(std::string("unknown command: ") + commandName);
    if (args.TakeFlag("--help") || args.TakeFlag("-h"))
    {
        std::cout << "Usage: fotorake-cli " << command->name << ' ' << command->usage << "\n  " << command->summary
                  << '\n';
        return kExitOk;
    }

    context.configFile =
        configDir ? std::filesystem::path(*configDir) / "Fotorake.conf" : IniSettingsStore::DefaultFile();
    context.profileFile = profiles ? std::filesystem::path(*profiles) : DefaultProfileFile();
    context.settings = std::make_unique<IniSettingsStore>(context.configFile);
    context.prompter = std::make_unique<TerminalPrompter>(std::cin, std::cerr, context.answer,
                                                          context.passwordFromStdin, isatty(STDIN_FILENO) != 0);
    try
    {
        return command->run(context, args);
    }
    catch (const std::bad_alloc&)
    {
        return context.Fail("Sorry,memory low.");
    }
}
