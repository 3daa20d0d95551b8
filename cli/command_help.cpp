/*
 * Builds the CLI's help texts. ToolHelp lists the global flags, every command from CliCommands
 * with its usage and summary, and the exit statuses. CommandHelp shows one command with its own
 * flags, then the global flags, and adds the exit statuses for run and crawl only. Flags are
 * FlagHelp rows collected per command, and AppendFlags lays each list out under a title with the
 * meaning aligned at a fixed column and the default in parentheses. The defaults of the run flags
 * are built from the SystemOptions passed in, so they show the values currently set.
 */
#include "cli/command_help.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "cli/command_table.h"
#include "model/system_options.h"

namespace fotorake
{

namespace
{
// One flag in a help text: how it is written, what it does, and what holds without it.
struct FlagHelp
{
    std::string_view flag;
    std::string_view meaning;
    // defaultValue is an owned string because some defaults are built at run time. An empty one
    // leaves out the "(default: ...)" part.
    std::string defaultValue;
};

// Shown at the end of the tool help, and in the command help of run and crawl.
constexpr std::string_view kExitStatuses =
    "Exit status:\n"
    "  0  done; a run completed and fetched something\n"
    "  1  the operation failed (the message says why)\n"
    "  2  usage error (a flag, a value, an address or an option out of range)\n"
    "  3  paused, aborted or cancelled (Ctrl-C, SIGTERM, SIGHUP, --pause-after)\n"
    "  4  a run completed but not one page or picture could be fetched (every start address failed)\n";

// Built afresh on each call and used by both help texts.
std::vector<FlagHelp> GlobalFlags()
{
    return {
        {"--config-dir DIR", "folder of the settings file and the profile file", "$XDG_CONFIG_HOME/Tarnwell"},
        {"--profiles FILE", "the profile file", "DIR/Fotorake.prf"},
        {"--format text|json", "listings, figures and errors as text or JSON", "text"},
        {"--yes, --no", "answer Yes/No questions", "ask; without a terminal: No"},
        {"--password-stdin", "read a project password from standard input", "ask on the terminal"},
        {"--quiet", "no progress output; a run prints only its end", "progress on a terminal"},
        {"--help", "this help, or a command's with COMMAND --help", ""},
        {"--version", "the program's version", ""},
    };
}

// The task flags; the defaults differ between a task made by crawl and one made or changed by task.
std::vector<FlagHelp> TaskFlags(bool crawl)
{
    // For crawl, flags without a crawl-specific default show "none". For task add or set, every
    // flag but the site password shows the root record as its default.
    const std::string kept = crawl ? "none" : "the project's root record";
    return {
        {"--name N", "the task's name", kept},
        {"--levels N", "page levels to follow: -1 all, 0 this page only, up to 999", crawl ? "-1" : kept},
        {"--page-scope S", "where followed pages may lie: directory|site|domain|anywhere", crawl ? "site" : kept},
        {"--picture-scope S", "where pictures may lie: directory|site|domain|anywhere", crawl ? "domain" : kept},
        {"--page-include T", "page addresses must hold one of these texts (split at \";\")", kept},
        {"--page-exclude T", "page addresses must hold none of these texts", kept},
        {"--picture-include T", "picture addresses must hold one of these texts", kept},
        {"--picture-exclude T", "picture addresses must hold none of these texts", kept},
        {"--profile ID", "the picture profile (0: none)", kept},
        {"--no-scripts, --scripts", "analyse the pages' scripts or not", crawl ? "scripts" : kept},
        {"--originals-only, --no-originals-only",
         "take the original a preview links to, the preview only when the original fails or is refused",
         crawl ? "previews too" : kept},
        {"--account A", "site account", kept},
        {"--site-password-stdin", "read the site password from standard input", "none"},
    };
}

std::vector<FlagHelp> RunFlags(const SystemOptions& current)
{
    // now gives, for example, now("THREAD", 8) → "DOWNLOAD/THREAD, now 8".
    const auto now = [](std::string_view key, std::int64_t value)
    { return "DOWNLOAD/" + std::string(key) + ", now " + std::to_string(value); };
    // delayMs is optional: when it is unset, its default points at --delay instead of a number.
    // Robots is shown as 1 for any nonzero value.
    return {
        {"--resume, --restart", "carry on from a paused run, or start again", "ask; without a terminal: restart"},
        {"--connections N", "connections at once, 1 to 50", now("THREAD", current.threads)},
        {"--delay S", "pause between two connections of a worker, 0 to 999 seconds (0: 0.1 s)",
         now("DELAY", current.delay)},
        {"--delay-ms N", "the same pause in milliseconds, 0 to 999999; robots.txt's Crawl-delay still holds",
         current.delayMs ? now("DELAYMS", *current.delayMs) : "DOWNLOAD/DELAYMS, now unset: --delay"},
        {"--retry N", "attempts of a link, 0 to 99", now("RETRY", current.retry)},
        {"--per-host N", "connections to one host at once, 0 to 50 (0: no cap)", now("PERHOST", current.perHost)},
        {"--page-mb N", "read a page up to N MiB, 1 to 1024; a larger one is cut there and what was read analysed",
         now("PAGEMB", current.pageMegabytes)},
        {"--ignore-robots", "fetch what the sites' robots.txt refuses",
         current.robots != 0 ? "DOWNLOAD/ROBOTS, now 1" : "DOWNLOAD/ROBOTS, now 0"},
        {"--timeout S", "seconds a connection may stay silent, 1 to 999", now("TIMEOUT", current.timeout)},
        {"--pause-after S", "pause by itself after S seconds", "never"},
        {"--update, --no-update", "skip the pictures from addresses earlier runs stored, or fetch them again",
         now("UPDATE", current.update)},
        {"--log FILE|-", "one line per link, with the reason for each one not taken (appended to FILE; -: stderr)",
         "none"},
        {"--json", "the counters as one JSON object", "text"},
        {"--verbose", "a status line for each connection", "off"},
        {"--no-extended-links", "only the links of the markup scanner and scripts (no srcset, CSS, og:image, ...)",
         "DOWNLOAD/EXTENDEDLINKS, now " + std::to_string(current.extendedLinks)},
    };
}

// The flags of each command beyond the global ones.
std::vector<FlagHelp> CommandFlags(std::string_view name, const SystemOptions& current)
{
    std::vector<FlagHelp> flags;
    // add appends in call order, so crawl lists --out, then the task flags, then the run flags.
    const auto add = [&flags](std::vector<FlagHelp> more) { flags.insert(flags.end(), more.begin(), more.end()); };
    // A name with no branch here, such as options or password, gets an empty list, and AppendFlags
    // then prints no Options block.
    if (name == "inspect")
        add({{"--thumb DIR", "also write each thumbnail as DIR/NAME.thumb.jpg", "none"},
             {"--width W", "thumbnail width limit, 1 to 10000", "90"},
             {"--height H", "thumbnail height limit, 1 to 10000", "80"}});
    else if (name == "links")
        add({{"--page-url URL", "the page's address", "the URL; for a FILE http://localhost/NAME"},
             {"--level N", "the page's level", "0"},
             {"--no-scripts", "markup only", "scripts are run"},
             {"--no-extended-links", "no \"extended\" rows", "DOWNLOAD/EXTENDEDLINKS"},
             {"--document", "also print the scripted document", "off"}});
    else if (name == "profile")
        add({{"--project PROJECT.FRP", "remove: also refuse when these projects use the profile", "none"}});
    else if (name == "new")
        add({{"--name NAME", "the project's name", "empty"}});
    else if (name == "task")
    {
        // For task, --url comes first, followed by the task flags with their task defaults.
        add({{"--url URL", "set: the start address", "kept"}});
        add(TaskFlags(false));
    }
    else if (name == "run")
        add(RunFlags(current));
    else if (name == "crawl")
    {
        // --out has an empty default, so its line carries no default suffix.
        add({{"--out PROJECT.FRP", "the project, made when missing (required)", ""}});
        add(TaskFlags(true));
        add(RunFlags(current));
    }
    else if (name == "pictures")
        add({{"--task ID", "one task's pictures", "0: every task"},
             {"--sort KEY", "the order", "the Pictures view's remembered order"},
             {"--desc", "descending order", "ascending"},
             {"--page N", "the page to list", "1"},
             {"--per-page K", "pictures per page", "all on one page; with --page: BROWSER/PICPERPAGE"},
             {"--kind K,K", "these kinds only: jpg, png, apng, gif, bmp, pcx, webp, avif, svg, ...", "every kind"}});
    else if (name == "search")
        add({{"--url T", "page addresses holding one of these texts", "any"},
             {"--file-name T", "pictures whose own file name holds one of these texts", "any"},
             {"--notes T", "notes holding one of these texts", "any"},
             {"--profile ID", "pictures that pass this profile", "any"},
             {"--created-after DATE", "file date from", "any"},
             {"--created-before DATE", "file date before", "any"},
             {"--downloaded-after DATE", "download date from", "any"},
             {"--downloaded-before DATE", "download date before", "any"},
             {"--only-checked", "checked pictures only", "off"},
             {"--kind K,K", "these kinds only: jpg, png, apng, gif, bmp, pcx, webp, avif, svg, ...", "every kind"}});
    else if (name == "check" || name == "uncheck" || name == "invert")
        add({{"--task ID", "one task's pictures", "0: every task"},
             {"--id PICTURE_ID", "these pictures (repeatable)", "none"}});
    else if (name == "delete-checked" || name == "copy-checked" || name == "move-checked")
        add({{"--task ID", "one task's pictures", "0: every task"}});
    else if (name == "export")
        add({{"--task ID", "one task's pictures", "0: every task"},
             {"--checked", "checked pictures only", "every picture"},
             {"--layout L", "site: host and folders of the address; task: a folder per task; flat: none", "site"},
             {"--name N", "original: the address's file name; notes: the link text; stored: the stored name",
              "original"},
             {"--metadata M", "json or xmp: a sidecar file beside each picture; none", "none"},
             {"--link", "hard links instead of copies (copies where DIR is on another file system)", "off"}});
    else if (name == "report")
        add({{"--open", "show Report.htm in the browser", "off"},
             {"--no-page", "print the figures only; Report.htm is not written", "off"}});
    return flags;
}

void AppendFlags(std::string& text, std::string_view title, const std::vector<FlagHelp>& flags)
{
    // An empty list adds nothing, not even the blank line or the title.
    if (flags.empty())
        return;
    text += "\n";
    text += title;
    text += ":\n";
    for (const FlagHelp& flag : flags)
    {
        std::string line = "  " + std::string(flag.flag);
        // Pads the flag column to at least 26 characters and always leaves two spaces. "  --yes,
        // --no" (13) becomes 26, while "  --originals-only, --no-originals-only" (39) becomes 41
        // and pushes its meaning further right.
        line.resize(std::max<std::size_t>(line.size() + 2, 26), ' ');
        line += flag.meaning;
        if (!flag.defaultValue.empty())
            line += " (default: " + flag.defaultValue + ")";
        text += line + "\n";
    }
}
} // namespace

std::string ToolHelp()
{
    std::string text = "Usage: fotorake-cli [GLOBAL OPTIONS] COMMAND [ARGS]\n";
    AppendFlags(text, "Global options", GlobalFlags());
    text += "\nCommands:\n";
    // Each command takes two lines: name and usage, then the summary indented six spaces. Usage
    // texts with embedded newlines keep their own indented continuation lines.
    for (const auto& command : CliCommands())
        text += "  " + std::string(command.name) + ' ' + std::string(command.usage) + "\n      " +
                std::string(command.summary) + '\n';
    text += "\n'fotorake-cli COMMAND --help' shows one command with its flags and their defaults.\n\n";
    text += kExitStatuses;
    return text;
}

std::string CommandHelp(const CliCommand& command, const SystemOptions& current)
{
    // One command's help starts with its usage line and its summary indented two spaces.
    std::string text = "Usage: fotorake-cli " + std::string(command.name) + ' ' + std::string(command.usage) + "\n  " +
                       std::string(command.summary) + '\n';
    AppendFlags(text, "Options", CommandFlags(command.name, current));
    // The command's own Options block comes before the global one.
    AppendFlags(text, "Global options", GlobalFlags());
    // Only run and crawl print the exit statuses, since 4 and the pause cases of 3 concern runs.
    if (command.name == "run" || command.name == "crawl")
        text += "\n" + std::string(kExitStatuses);
    return text;
}

} // namespace fotorake
