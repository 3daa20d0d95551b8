#pragma once

#include <chrono>
#include <string>

#include "engine/run_counters.h"

namespace fotorake
{

// Hours (never wrapped at 24), minutes and seconds: "25:00:07".
[[nodiscard]] std::string ElapsedText(std::chrono::milliseconds elapsed);

// The status line of a run: "12.50KB AVG Speed:3.12KB/sec Downloaded:7/9 Queued:2/5" with the kilobytes
// received, their average over the whole seconds elapsed (0.00 in the first second), the pictures
// downloaded over pages and pictures downloaded, and the pictures queued over all links queued.
[[nodiscard]] std::string RunStatisticsText(const RunFigures& figures, double totalKilobytes,
                                            std::chrono::milliseconds elapsed);

} // namespace fotorake
