#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/run_counters.h"

namespace fotorake
{

// What the progress line of a run shows at one moment.
struct ProgressFacts
{
    RunFigures figures;
    std::chrono::milliseconds elapsed{0};
    double kilobytesPerSecond = 0;
    int connections = 0;                      // as many as the run was given
    std::optional<std::chrono::seconds> left; // only when it can honestly be told
};

// "pages 135/588 · pictures 439/1,518 (12 filtered, 3 duplicate) · 4.4 MB/s · 00:03 · errors 0 ·
// 20/20 connections": done over known for pages and pictures (done counts every end a link can come to),
// the speed of the last seconds, the time so far (and the time left when known), the errors and the
// connections at work. Parts that do not fit in `columns` are left off from the end, the figures last.
[[nodiscard]] std::string ProgressLine(const ProgressFacts& facts, std::size_t columns);

// 1518 as "1,518".
[[nodiscard]] std::string GroupedNumber(std::int64_t value);
// "00:03", "12:07", "1:02:03".
[[nodiscard]] std::string ClockText(std::chrono::milliseconds elapsed);
// Kilobytes per second as "512 B/s", "4.4 MB/s" or "820 KB/s".
[[nodiscard]] std::string SpeedText(double kilobytesPerSecond);
// Terminal columns a UTF-8 text takes, one for each character.
[[nodiscard]] std::size_t ColumnsOf(const std::string& text);

} // namespace fotorake
