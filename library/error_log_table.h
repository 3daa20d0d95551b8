#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// The rows of a project's error log as the report page shows them: the six columns in their fixed
// order, matched by the names in the log's header line.
struct ErrorLogTable
{
    static constexpr std::size_t kColumnCount = 6;
    static constexpr std::array<std::string_view, kColumnCount> kColumns = {"URL",   "Type",  "Time",
                                                                            "Error", "Level", "Referrer"};
    using Row = std::array<std::string, kColumnCount>;

    std::vector<Row> rows;
};

// Parses comma-separated log text whose first line names the columns. Values may be quoted, with a
// doubled quote inside; a lone quote inside a quoted value that does not end it (logs written before
// quotes were doubled) is kept as text. A column the header does not name stays empty; extra columns
// are dropped.
[[nodiscard]] ErrorLogTable ParseErrorLog(std::string_view text);

// 16 MiB of log: more rows than a browser can page through usefully, and a cap on the page's size.
constexpr std::size_t kMaxReportedLogBytes = 16u << 20;

// Reads and parses at most maxBytes of the log file (a row cut by the limit is dropped). A missing or
// unreadable log is an empty table.
[[nodiscard]] ErrorLogTable ReadErrorLog(const std::filesystem::path& file,
                                         std::size_t maxBytes = kMaxReportedLogBytes);

} // namespace fotorake
