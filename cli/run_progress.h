#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/progress_text.h"
#include "cli/run_status_display.h"

namespace fotorake
{

// The progress of a run on standard error: on a terminal one line kept in place and redrawn a few times
// a second (with a line per connection below it when asked); elsewhere one line every ten seconds, so
// that a log or a service manager sees the run is alive; nothing at all when quiet.
class RunProgress
{
public:
    enum class Mode
    {
        Quiet,
        Terminal,
        Lines,
    };

    RunProgress(std::ostream& err, Mode mode, bool perConnection, int connections);

    // Called often by the main thread; shows the figures when it is time to, after the lines of the link
    // log that came meanwhile (those are shown even when quiet: they were asked for).
    void Update(const RunFigures& figures, double kilobytesPerSecond, std::chrono::steady_clock::time_point now,
                const std::vector<std::string>& connectionTexts, const std::vector<std::string>& logLines);
    // Writes lines of the link log once the progress line is gone.
    void WriteLines(const std::vector<std::string>& lines);
    // Removes the terminal's line before the end of the run is printed.
    void Clear();

private:
    struct Mark
    {
        std::chrono::steady_clock::time_point when;
        std::int64_t picturesDone = 0;
        std::int64_t picturesKnown = 0;
    };

    // The time left, when the pages are all done and the pictures to fetch have stopped growing for a
    // while: then the rate of the last seconds tells it. Nothing otherwise, rather than a guess.
    [[nodiscard]] std::optional<std::chrono::seconds> TimeLeft(const RunFigures& figures,
                                                               std::chrono::steady_clock::time_point now);

    std::ostream& err_;
    Mode mode_;
    int connections_;
    RunStatusDisplay display_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_;
    std::deque<Mark> marks_;
};

} // namespace fotorake
