#pragma once

#include <filesystem>
#include <string_view>

class CProject;

// The report page's file name in the picture folder, and the message when it cannot be written.
inline constexpr std::string_view kReportFileName = "Report.htm";
inline constexpr std::string_view kReportFailedMessage = "Can't create report.htm";

// Writes "Report.htm" into the picture folder from the project's records and the folder's "Project.log".
// The page is replaced whole, so a failed write leaves an earlier report as it was. 1, or 0 when the page
// could not be built or written.
[[nodiscard]] int WriteReport(const CProject& project, const std::filesystem::path& pictureFolder);
