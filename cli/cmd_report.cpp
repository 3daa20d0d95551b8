#include <ostream>
#include <spawn.h>
#include <sys/wait.h>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "library/project_report.h"
#include "library/similar_pictures.h"
#include "model/picture_library.h"

// The process environment; declared here, outside our namespace, where the C library defines it.
extern char** environ;

namespace fotorake
{

namespace
{
// Hands the page to the desktop's browser; the path goes as one argument, never through a shell.
bool OpenInBrowser(const std::filesystem::path& page)
{
    // A relative path would make a URL whose first folder reads as a host name.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(page, error);
    if (error)
        absolute = std::filesystem::absolute(page, error);
    const std::string url = "file://" + absolute.string();
    char program[] = "xdg-open";
    std::vector<char*> argv = {program, const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

int RunReport(CliContext& context, Args& args)
{
    const auto file = args.TakePositional();
    const bool open = args.TakeFlag("--open");
    const bool noPage = args.TakeFlag("--no-page");
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "report needs PROJECT.FRP" : leftover);
    if (open && noPage)
        return context.Usage("--open and --no-page exclude each other");
    CliLibrary library(context);
    if (!library.OpenForReading(*file))
        return kExitFailed;
    CliProject& project = library.Project();
    const ReportFields fields = RefreshReport(project.Project(), library.Pictures().PictureList());
    const std::filesystem::path folder = project.Session().PictureFolder();
    const std::int64_t similarGroups = CountSimilarGroups(library.Pictures());
    const ReportSavings savings = ReadReportSavings(folder, similarGroups);
    if (context.format == OutputFormat::Json)
    {
        JsonWriter json;
        json.BeginObject()
            .Field("name", fields.projectName)
            .Field("totalPictures", fields.pictureCount)
            .Field("totalSize", static_cast<std::int64_t>(fields.totalBytes))
            .Field("create", fields.created)
            .Field("bytesSaved", savings.bytesSaved)
            .Field("similarGroups", similarGroups)
            .EndObject();
        *context.out << json.Text() << '\n';
    }
    else
        *context.out << fields.projectName << "\nTotal Pictures: " << fields.totalPictures
                     << "\nTotal Size: " << fields.totalSize << "\nCreate: " << fields.created
                     << "\nBandwidth Saved: " << savings.bandwidthSaved << "\nSimilar Groups: " << similarGroups
                     << '\n';
    // The figures alone change nothing: they can be had from a project that cannot be written.
    if (noPage)
        return kExitOk;
    if (WriteReport(project.Project(), folder, similarGroups) != 1)
        return context.Fail(std::string(kReportFailedMessage));
    const std::filesystem::path page = folder / kReportFileName;
    if (open && !OpenInBrowser(page))
        return context.Fail("Can't open " + page.string() + " in a browser.");
    return kExitOk;
}

} // namespace fotorake
