/*
 * Holds the table of every CLI command: its name, its usage line, a one-line summary and the
 * function that runs it. CliCommands hands out a span over one static array, so the entries live
 * for the whole program. The array's order is the order in which ToolHelp lists the commands.
 * Usage texts may hold embedded newlines with indented continuation lines, and the help prints
 * them as they stand.
 */
#include "cli/command_table.h"

#include "cli/commands.h"

namespace fotorake
{

std::span<const CliCommand> CliCommands()
{
    // A function-local static, initialised once on first call. The names must match the branches
    // of CommandFlags for a command's flags to appear in its help. Summary facts such as the
    // similar distance default of 10 or the 63-byte notes limit are plain text here and do not
    // follow the constants the commands use. The task usage's order of standard-input lines
    // matches ReadSitePassword running only after the project has opened.
    static const CliCommand kCommands[] = {
        {"inspect", "FILE... [--thumb DIR] [--width W --height H]",
         "picture facts of each file as a download sees them from its first 8,192 bytes (size and an "
         "animation's frames from the whole file when those bytes lack them); --thumb DIR also "
         "writes each thumbnail as DIR/NAME.thumb.jpg (limits --width and --height, default 90 x 80)",
         RunInspect},
        {"links", "FILE|URL [--page-url URL] [--level N] [--no-scripts] [--document]",
         "the links that page analysis finds on one page, in the order they are offered to the link store; "
         "--document also prints the scripted document (external scripts are not fetched yet)",
         RunLinks},
        {"options", "[SECTION/KEY=VALUE ...]", "print every system option, or set the given ones", RunOptions},
        {"profile",
         "list | add [NAME] [FIELD=VALUE ...] | set ID FIELD=VALUE ... | remove ID [--project PROJECT.FRP ...]",
         "list, add, change or remove picture filter profiles (FIELD: a profile field name; sizes in bytes)",
         RunProfile},
        {"new", "PROJECT.FRP [--name NAME]", "make a new project file with its picture folder", RunNew},
        {"task",
         "add PROJECT.FRP URL [TASK OPTIONS] | set PROJECT.FRP ID [--url URL] [TASK OPTIONS] | list PROJECT.FRP | "
         "enable|disable|remove PROJECT.FRP ID|all\n"
         "  (standard input: the project password first when --password-stdin, then the site password)",
         "add a task (prints its id), change, list, enable, disable or remove tasks", RunTask},
        {"password", "PROJECT.FRP",
         "set, change or remove (empty) the project password; asked twice (--password-stdin: the current "
         "password first when there is one, then the new one twice)",
         RunPassword},
        {"run", "PROJECT.FRP [RUN OPTIONS]",
         "run the project's enabled tasks: Ctrl-C, SIGTERM or SIGHUP pauses (the pause state is saved), a second "
         "one aborts; one run or change of a project at a time",
         RunRun},
        {"crawl", "URL --out PROJECT.FRP [TASK OPTIONS] [RUN OPTIONS]",
         "harvest the pictures of a site into a project (made when missing) with one task for URL and one run; "
         "a new task stays on the site for pages and on its domain for pictures",
         RunCrawl},
        {"pictures",
         "PROJECT.FRP [--task ID] [--sort KEY] [--desc] [--page N] [--per-page K]\n"
         "  KEY: name|size|type|created|downloaded|notes|referrer|width|height|area|dpi (default: the Pictures "
         "view's remembered order)",
         "list the pictures of a task (0 or none: every task), sorted and paged as the Pictures view shows them",
         RunPictures},
        {"search",
         "PROJECT.FRP [--url T] [--file-name T] [--notes T] [--profile ID] [--created-after DATE]\n"
         "  [--created-before DATE] [--downloaded-after DATE] [--downloaded-before DATE] [--only-checked]\n"
         "  (DATE: YYYY-MM-DD)",
         "find pictures (texts: items split at \";\", any letter case); the criteria are remembered", RunSearch},
        {"check", "PROJECT.FRP [--task ID | --id PICTURE_ID ...]", "check the pictures of a task, or the given ones",
         RunCheck},
        {"uncheck", "PROJECT.FRP [--task ID | --id PICTURE_ID ...]",
         "uncheck the pictures of a task, or the given ones", RunUncheck},
        {"invert", "PROJECT.FRP [--task ID | --id PICTURE_ID ...]",
         "invert the check marks of a task's pictures, or of the given ones", RunInvert},
        {"delete-checked", "PROJECT.FRP [--task ID]", "delete the checked pictures of a task (asks first)",
         RunDeleteChecked},
        {"copy-checked", "PROJECT.FRP DIR [--task ID]",
         "copy the checked pictures of a task into DIR as NAME_STOREDNAME, replacing files there", RunCopyChecked},
        {"move-checked", "PROJECT.FRP DIR [--task ID]",
         "move the checked pictures of a task into DIR as NAME_STOREDNAME (asks first; never replaces a file)",
         RunMoveChecked},
        {"export",
         "PROJECT.FRP DIR [--task ID] [--checked] [--layout site|task|flat] [--name original|notes|stored]\n"
         "  [--metadata json|xmp|none] [--link]",
         "copy pictures into DIR under readable names, never replacing a file; pictures exported there before "
         "are skipped (Ctrl-C cancels)",
         RunExport},
        {"delete", "PROJECT.FRP PICTURE_ID", "delete one picture (asks first)", RunDelete},
        {"copy", "PROJECT.FRP PICTURE_ID [DEST]",
         "copy one picture to DEST (a folder or a file; default: the remembered folder and the picture's name)",
         RunCopy},
        {"move", "PROJECT.FRP PICTURE_ID [DEST]",
         "move one picture to DEST (a folder or a file; default: the remembered folder and the picture's name)",
         RunMove},
        {"notes", "PROJECT.FRP PICTURE_ID TEXT", "set a picture's notes (at most 63 bytes)", RunNotes},
        {"report", "PROJECT.FRP [--open | --no-page]",
         "the project's picture count, size and creation time; writes Report.htm (--open shows it, --no-page "
         "leaves it unwritten)",
         RunReport},
        {"similar", "PROJECT.FRP [--distance N] [--check-extra]",
         "groups of pictures that look alike (resized, recompressed or cropped copies), best first: most pixels, "
         "then least compressed, then earliest; N is how many of 64 look bits may differ (default 10); "
         "--check-extra checks every picture but the best of each group and unchecks the best (Ctrl-C cancels)",
         RunSimilar},
        {"db", "optimize|rebuild-thumbnails|optimize-thumbnails PROJECT.FRP",
         "maintain the picture database and thumbnail store (Ctrl-C cancels)", RunDb},
    };
    // The array converts to a span carrying its element count, so callers need no separate size.
    return kCommands;
}

} // namespace fotorake
