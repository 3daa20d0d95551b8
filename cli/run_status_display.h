#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "engine/run_monitor.h"

// The run statistics as the main window's status line shows them: kilobytes received, average speed,
// pictures and links downloaded, pictures and links queued.
[[nodiscard]] std::string RunStatisticsText(const RunSample& sample);
// Hours (never wrapped at 24), minutes and seconds: "25:00:07".
[[nodiscard]] std::string ElapsedText(std::chrono::milliseconds elapsed);
// The statistics with the elapsed time, the errors and the connections at work.
[[nodiscard]] std::string RunStatusText(const RunSample& sample);

// A status line kept in place on a terminal, with one line per connection below it when asked.
class RunStatusDisplay
{
public:
    RunStatusDisplay(std::ostream& out, bool perConnection);

    void Draw(const RunSample& sample, const std::vector<std::string>& connections);
    // Removes what was drawn.
    void Clear();

private:
    void ToFirstLine();

    std::ostream& out_;
    bool perConnection_;
    int linesShown_ = 0;
};
