/*
 * Decides when and how a run's progress is shown on standard error. Update first writes any
 * link-log lines that arrived. Unless the run is quiet, it records a rate sample for TimeLeft and,
 * once the mode's period has passed, builds ProgressFacts. On a terminal the line is drawn in
 * place through RunStatusDisplay, fitted to the width; otherwise a full line is written. marks_
 * holds the samples of the last ten seconds that the time-left estimate uses.
 */
#include "cli/run_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace fotorake
{

namespace
{
using namespace std::chrono_literals;

constexpr auto kTerminalPeriod = 250ms;
constexpr auto kLinePeriod = 10s;
// The picture rate is measured over this much of the recent run, and only once this much is known.
constexpr auto kRateWindow = 10s;
constexpr auto kRateMinimum = 5s;
constexpr std::size_t kFallbackColumns = 80;
// A line without a terminal is read in a log: it is never cut.
constexpr std::size_t kUncut = 1000;

std::size_t TerminalColumns()
{
    winsize size{};
    // Uses one column fewer than the terminal reports; 80 columns when the size cannot be read or
    // is one column or less.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1u;
    return kFallbackColumns;
}

std::int64_t PicturesDone(const RunFigures& f)
{
    return std::int64_t{f.picturesDownloaded} + f.picturesFiltered + f.duplicatePictures + f.pictureErrors;
}
} // namespace

RunProgress::RunProgress(std::ostream& err, Mode mode, bool perConnection, int connections)
    : err_(err), mode_(mode), connections_(connections), display_(err, perConnection),
      started_(std::chrono::steady_clock::now()), lastShown_(started_)
{
}

std::optional<std::chrono::seconds> RunProgress::TimeLeft(const RunFigures& figures,
                                                          std::chrono::steady_clock::time_point now)
{
    const std::int64_t done = PicturesDone(figures);
    const std::int64_t known = done + figures.picturesQueued;
    marks_.push_back({now, done, known});
    // Drops samples older than the window. The sample just pushed is never dropped because its age
    // is zero, so front() always exists.
    while (now - marks_.front().when > kRateWindow)
        marks_.pop_front();
    const Mark& first = marks_.front();
    // No estimate while pages remain, when the known total has changed since the oldest sample,
    // with less than five seconds of samples, with no progress in the window, or with nothing
    // queued.
    if (figures.pagesQueued > 0 || first.picturesKnown != known || now - first.when < kRateMinimum ||
        done <= first.picturesDone || figures.picturesQueued == 0)
        return std::nullopt;
    // With 100 more pictures done over 10 s and 450 queued, the rate is 10 per second and the
    // estimate is 45 s; the +0.5 rounds to the nearest second.
    const double perSecond =
        static_cast<double>(done - first.picturesDone) / std::chrono::duration<double>(now - first.when).count();
    return std::chrono::seconds(static_cast<long long>(static_cast<double>(figures.picturesQueued) / perSecond + 0.5));
}

void RunProgress::Update(const RunFigures& figures, double kilobytesPerSecond,
                         std::chrono::steady_clock::time_point now, const std::vector<std::string>& connectionTexts,
                         const std::vector<std::string>& logLines)
{
    if (!logLines.empty())
    {
        display_.Clear();
        WriteLines(logLines);
        // On a terminal the status line comes back at once below them.
        if (mode_ == Mode::Terminal)
            lastShown_ = started_;
    }
    if (mode_ == Mode::Quiet)
        return;
    // Sampling happens on every call, not only when the line is drawn, so the window stays filled
    // between draws.
    const auto left = TimeLeft(figures, now);
    if (now - lastShown_ < (mode_ == Mode::Terminal ? kTerminalPeriod : kLinePeriod))
        return;
    lastShown_ = now;
    ProgressFacts facts;
    facts.figures = figures;
    facts.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_);
    facts.kilobytesPerSecond = kilobytesPerSecond;
    facts.connections = connections_;
    facts.left = left;
    if (mode_ == Mode::Terminal)
    {
        // The terminal width is read once for the status line and again for cutting the connection
        // lines.
        display_.Draw(ProgressLine(facts, TerminalColumns()), connectionTexts, TerminalColumns());
        return;
    }
    // Lines mode uses kUncut so that the logged line keeps every part.
    err_ << ProgressLine(facts, kUncut) << '\n' << std::flush;
}

void RunProgress::Clear()
{
    display_.Clear();
}

void RunProgress::WriteLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        err_ << line << '\n';
    err_ << std::flush;
}

} // namespace fotorake
