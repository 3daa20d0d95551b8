/*
 * Formats a run's elapsed time and its one-line status text into fixed-size snprintf buffers for
 * display.
 */
#include "engine/run_texts.h"

#include <cstdio>

namespace fotorake
{

std::string ElapsedText(std::chrono::milliseconds elapsed)
{
    const long long ms = elapsed.count();
    char text[32];
    // For example, 90061000 ms gives 25 hours, a remainder of 61000 giving 1 minute, and 1000 left
    // giving 1 second: "25:01:01".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", ms / 3'600'000, ms % 3'600'000 / 60'000, ms % 60'000 / 1000);
    return text;
}

std::string RunStatisticsText(const RunFigures& figures, double totalKilobytes, std::chrono::milliseconds elapsed)
{
    const long long seconds = elapsed.count() / 1000;
    // The time is truncated to whole seconds: 12.5 KB after 2500 ms averages 6.25 KB/sec, and
    // anything under 1000 ms gives 0.
    const double average = seconds > 0 ? totalKilobytes / static_cast<double>(seconds) : 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "%.2fKB AVG Speed:%.2fKB/sec Downloaded:%lld/%lld Queued:%lld/%lld",
                  totalKilobytes, average, static_cast<long long>(figures.picturesDownloaded),
                  static_cast<long long>(figures.pagesDownloaded) + figures.picturesDownloaded,
                  static_cast<long long>(figures.picturesQueued),
                  static_cast<long long>(figures.pagesQueued) + figures.picturesQueued);
    return text;
}

} // namespace fotorake
