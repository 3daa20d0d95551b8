/*
 * Implements the db command. It checks the action name, opens the project library, and runs one of
 * three picture-database maintenance jobs with a terminal progress display that is given the
 * library's interrupts. It then maps the maintenance result to an exit status, printing the
 * library's maintenance message on success and that job's own failure text on failure.
 */
#include <ostream>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "library/similar_pictures.h"
#include "model/picture_library.h"

namespace fotorake
{

int RunDb(CliContext& context, Args& args)
{
    const auto action = args.TakePositional();
    const auto file = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !action || !file)
        return context.Usage(leftover.empty() ? "db needs optimize, rebuild-thumbnails or optimize-thumbnails and "
                                                "PROJECT.FRP"
                                              : leftover);
    // The action is checked before the library is opened, so an unknown action is rejected without
    // opening the project.
    if (*action != "optimize" && *action != "rebuild-thumbnails" && *action != "optimize-thumbnails")
        return context.Usage("unknown db action: " + *action);
    CliLibrary library(context);
    if (!library.Open(*file))
        return kExitFailed;
    PictureLibrary& pictures = library.Pictures();
    TerminalMaintenanceProgress progress(*context.err, ShowsProgress(context), library.Interrupts());
    PictureLibrary::MaintenanceResult result = PictureLibrary::kMaintenanceFailed;
    std::string_view failure;
    if (*action == "optimize")
    {
        result = pictures.OptimizeProjectData(progress);
        failure = PictureLibrary::kOptimizeProjectFailed;
        // Pictures from before look hashes were kept get theirs now, so that grouping finds them ready. Being
        // a cache, a cancel here leaves the optimised database done.
        if (result == PictureLibrary::kMaintenanceDone)
            static_cast<void>(MakeLookHashes(pictures, progress));
    }
    else if (*action == "rebuild-thumbnails")
    {
        result = pictures.RebuildThumbnails(progress);
        failure = PictureLibrary::kRebuildThumbnailsFailed;
    }
    else
    {
        result = pictures.OptimizeThumbnails(progress);
        failure = PictureLibrary::kOptimizeThumbnailsFailed;
    }
    // The progress display is ended before the result is reported on any path.
    progress.End();
    switch (result)
    {
    case PictureLibrary::kMaintenanceDone:
        *context.err << pictures.MaintenanceMessage() << '\n';
        return kExitOk;
    // A cancel returns its own exit status rather than the failure status, and prints nothing.
    case PictureLibrary::kMaintenanceCancelled:
        return kExitCancelled;
    case PictureLibrary::kMaintenanceFailed:
        break;
    }
    return context.Fail(std::string(failure));
}

} // namespace fotorake
