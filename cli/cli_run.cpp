/*
 * Runs a project's tasks from the command line. It checks that some task can run, merges the
 * command line's options over the settings, decides about resuming and starts the run. The main
 * thread then polls every 100 ms for Ctrl-C presses, the pause timer and progress until the
 * observer signals the end. Afterwards it writes out the last log lines, finishes the run, prints
 * a text or JSON summary and maps how the run ended to an exit status.
 */
#include "cli/cli_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "analysis/scriptbox_program.h"
#include "cli/cli_project.h"
#include "cli/cli_run_observer.h"
#include "cli/interrupt_counter.h"
#include "cli/json_writer.h"
#include "cli/link_log.h"
#include "cli/pause_load_display.h"
#include "cli/run_progress.h"
#include "engine/run_objects.h"
#include "engine/run_texts.h"
#include "model/picture_folder.h"
#include "model/picture_library.h"

namespace fotorake
{

namespace
{
using namespace std::chrono_literals;

// How often the main thread looks at Ctrl-C, the pause timer and the progress.
constexpr auto kPoll = 100ms;

bool HasTaskToRun(const ProjectRecords& project, std::optional<std::uint32_t> onlyTask)
{
    // A task counts when its id is non-zero and its state is not 1; with onlyTask, only the task
    // with that id counts.
    return std::any_of(project.Records().begin(), project.Records().end(),
                       [&](const TaskRecord& task)
                       { return task.id != 0 && task.state != 1 && (!onlyTask || task.id == *onlyTask); });
}

// Not one page or picture came: every start address failed.
bool FetchedNothing(const RunFigures& f)
{
    // Adds only these four counters, so errors, queued or skipped links never count as fetched.
    return f.pagesDownloaded + f.picturesDownloaded + f.duplicatePictures + f.picturesFiltered == 0;
}

RunProgress::Mode ProgressMode(const CliContext& context)
{
    // --quiet wins. Otherwise a terminal gets live progress and a redirected stream gets plain
    // lines.
    if (context.quiet)
        return RunProgress::Mode::Quiet;
    return isatty(STDERR_FILENO) != 0 ? RunProgress::Mode::Terminal : RunProgress::Mode::Lines;
}

bool HasPauseState(const std::filesystem::path& folder)
{
    // The error_code overloads make a filesystem error count as "not there" instead of throwing.
    // Both files must exist for a paused run.
    std::error_code error;
    return std::filesystem::exists(folder / kPauseVisitedFile, error) &&
           std::filesystem::exists(folder / kPauseQueueFile, error);
}

const char* EndName(RunEnd end)
{
    switch (end)
    {
    case RunEnd::Completed:
        return "completed";
    case RunEnd::Paused:
    // PausedUnsaved is also named "paused"; any end not listed here is "failed".
    case RunEnd::PausedUnsaved:
        return "paused";
    case RunEnd::Aborted:
        return "aborted";
    default:
        return "failed";
    }
}

void PrintSummary(CliContext& context, const RunSample& sample, std::int64_t bytes, RunEnd end, bool json)
{
    const RunFigures& f = sample.figures;
    if (json)
    {
        JsonWriter writer;
        writer.BeginObject()
            .Field("pagesDownloaded", f.pagesDownloaded)
            .Field("picturesDownloaded", f.picturesDownloaded)
            .Field("duplicatePictures", f.duplicatePictures)
            .Field("picturesFiltered", f.picturesFiltered)
            .Field("pageErrors", f.pageErrors)
            .Field("pictureErrors", f.pictureErrors)
            .Field("pagesQueued", f.pagesQueued)
            .Field("picturesQueued", f.picturesQueued)
            .Field("picturesSkipped", f.picturesSkipped)
            .Field("robotsRefused", f.robotsRefused);
        // The reasons form a nested object, one field per reason in index order.
        writer.Key("notTaken").BeginObject();
        for (std::size_t i = 0; i < kNotTakenReasons; ++i)
            writer.Field(NotTakenReasonName(static_cast<NotTakenReason>(i)), f.notTaken[i]);
        writer.EndObject()
            .Field("bytesTotal", bytes)
            .Field("bytesSaved", f.bytesSaved)
            .Field("elapsedMs", static_cast<std::int64_t>(sample.elapsed.count()))
            .Field("end", std::string_view(EndName(end)))
            .EndObject();
        *context.out << writer.Text() << '\n';
        return;
    }
    *context.out << "Pages: queued " << f.pagesQueued << ", downloaded " << f.pagesDownloaded << ", errors "
                 << f.pageErrors << "\nPictures: queued " << f.picturesQueued << ", downloaded " << f.picturesDownloaded
                 << ", errors " << f.pictureErrors << ", filtered " << f.picturesFiltered << ", duplicate "
                 << f.duplicatePictures << ", skipped " << f.picturesSkipped << '\n';
    if (f.robotsRefused > 0)
        *context.out << "Refused by robots.txt: " << f.robotsRefused << '\n';
    // The text form lists only non-zero reasons, joined with ", ".
    std::string notTaken;
    for (std::size_t i = 0; i < kNotTakenReasons; ++i)
    {
        if (f.notTaken[i] > 0)
            notTaken += (notTaken.empty() ? "" : ", ") +
                        std::string(NotTakenReasonName(static_cast<NotTakenReason>(i))) + " " +
                        std::to_string(f.notTaken[i]);
    }
    if (!notTaken.empty())
        *context.out << "Links not taken: " << notTaken << '\n';
    *context.out << "Received " << bytes << " bytes in " << ElapsedText(sample.elapsed) << '\n';
}
} // namespace

int RunProjectFromCli(CliContext& context, CliProject& project, PictureLibrary& pictures, const RunOptionValues& values,
                      std::optional<std::uint32_t> onlyTask)
{
    // Checked before any options are read or run objects are made.
    if (!HasTaskToRun(project.Project(), onlyTask))
        return context.Fail("There are no enabled tasks in this project,please new or enable a task first.");
    SystemOptions options;
    (void)options.ReadSysOptions(*context.settings);
    // Values from the command line are applied after the settings file is read, so they override
    // it.
    values.ApplyTo(options);
    pictures.UseOptions(options);

    const bool paused = HasPauseState(project.Session().PictureFolder());
    // Only an explicit resume request fails here. The message is written directly, not through
    // Report, so errorReported stays false.
    if (values.resume == true && !paused)
    {
        *context.err << "This project has no paused run to resume.\n";
        return kExitUsage;
    }
    // Without a terminal nobody answers the resume question: say what its safe answer does.
    if (paused && !values.resume && !context.answer && isatty(STDIN_FILENO) == 0)
        *context.err << "This project had been paused last run; with no terminal to ask, it is restarted "
                        "(--resume carries on from where it was paused).\n";

    // The same test as ShowsProgress.
    const bool shown = !context.quiet && isatty(STDERR_FILENO) != 0;
    LinkLog linkLog;
    // With "-" no file is opened, but the observer still gets the link log; its waiting lines go
    // out through the progress output.
    if (values.log && *values.log != "-" && !linkLog.OpenFile(*values.log))
        return context.Fail("Can't open the log file " + *values.log);
    CliRunObserver observer(*context.err, values.log ? &linkLog : nullptr);
    RunObjects run(observer, *context.prompter);
    InterruptCounter interrupts;
    {
        // The loading display lives only while Start runs; it ends with the block, before the
        // progress starts.
        PauseLoadDisplay loading(*context.err, shown);
        const RunStartRequest request{project.Session(), nullptr, *context.prompter, loading, onlyTask, values.resume};
        // A failed start returns kExitFailed without writing a message here.
        if (!run.Start(request, options, &pictures, ScriptboxProgram()))
            return kExitFailed;
    }

    RunProgress progress(*context.err, ProgressMode(context), values.verbose, static_cast<int>(options.threads));
    const auto started = std::chrono::steady_clock::now();
    int interruptsHandled = 0;
    bool pausedByTimer = false;
    // WaitFor returns true once the run has ended, so each pass comes at most 100 ms after the
    // previous one.
    while (!observer.ended.WaitFor(kPoll))
    {
        // The first Ctrl-C pauses, saving the run's state; a second one aborts.
        const int pressed = interrupts.Count();
        // Comparing with the count already handled makes each press act once. Two presses between
        // polls give pressed = 2, which aborts at once and skips the pause.
        if (pressed > interruptsHandled)
        {
            interruptsHandled = pressed;
            if (pressed == 1)
                run.monitor.Pause();
            else
                run.monitor.Abort();
        }
        const auto now = std::chrono::steady_clock::now();
        // The timer pauses only once; later passes leave the run alone even while pausing takes
        // time.
        if (values.pauseAfter && !pausedByTimer && now - started >= std::chrono::seconds(*values.pauseAfter))
        {
            pausedByTimer = true;
            run.monitor.Pause();
        }
        const RunSample sample = run.monitor.Sample();
        progress.Update(sample.figures, sample.speed, now, observer.ConnectionTexts(), linkLog.TakeWaiting());
    }
    // Every worker has ended: the log is complete before the end message.
    progress.Clear();
    // Written after Clear so that the progress line does not overwrite the last log lines.
    progress.WriteLines(linkLog.TakeWaiting());
    // FinishRun comes before the summary's Sample, so the summary shows the final figures.
    const RunEnd end = run.monitor.FinishRun();
    PrintSummary(context, run.monitor.Sample(), run.monitor.BytesTotal(), end,
                 values.json || context.format == OutputFormat::Json);
    switch (end)
    {
    case RunEnd::Completed:
        // A completed run that fetched nothing ends with status 4 and a message through Report.
        if (FetchedNothing(run.monitor.Sample().figures))
            return context.Report("Not one page or picture could be fetched: every start address failed "
                                  "(see Project.log).",
                                  kExitNothingFetched);
        return kExitOk;
    case RunEnd::Paused:
    case RunEnd::Aborted:
        return kExitCancelled;
    // PausedUnsaved lands here with kExitFailed, although the summary calls it "paused".
    default:
        return kExitFailed;
    }
}

} // namespace fotorake
