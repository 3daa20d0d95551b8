#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/run_counters.h"

namespace fotorake
{

// The whole run's figures up to a pause, so that the run resuming it counts on from them. Beside the
// pause files, which keep their own bytes; a text of "name=value" lines under a first line of its own.
inline constexpr std::string_view kPauseTotalsFile = "Pause.totals";

struct RunTotals
{
    RunFigures figures; // the queue figures and the connection count are not kept: the queue is reloaded
    std::int64_t bytes = 0;
    std::chrono::milliseconds elapsed{0};
};

[[nodiscard]] std::string RunTotalsText(const RunTotals& totals);
// None when the text is not ours; names it does not know are passed over, missing ones stay zero.
[[nodiscard]] std::optional<RunTotals> ParseRunTotals(std::string_view text);

// None when the file is missing, unreadable or not ours: the resumed run then counts from zero.
[[nodiscard]] std::optional<RunTotals> ReadRunTotalsFile(const std::filesystem::path& file);
[[nodiscard]] bool WriteRunTotalsFile(const std::filesystem::path& file, const RunTotals& totals);

} // namespace fotorake
