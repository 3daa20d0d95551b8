#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "library/error_log_table.h"

namespace fotorake
{

// What the report page says about the project.
struct ReportPageFacts
{
    std::string projectName;
    std::int64_t taskCount = 0; // tasks, without the root record
    std::time_t created = 0;
    std::string bandwidthSaved;                // empty: the row is left out
    std::optional<std::int64_t> similarGroups; // none: not counted, the row is left out
};

// The whole text of "Report.htm": the project's facts and a sortable table of its error log in pages of
// 25 rows. The table is bound to the Tabular Data Control where a browser has it; every other browser
// gets the same table, sorting and paging from a script over the log rows embedded in the page. Every
// value is escaped; only http and https addresses become links.
[[nodiscard]] std::string BuildReportPage(const ReportPageFacts& facts, const ErrorLogTable& log);

} // namespace fotorake
