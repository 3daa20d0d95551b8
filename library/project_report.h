#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

class PictureRecordList;
class ProjectRecords;

// The report view's figures: the project's name, how many pictures it holds and their total size (both
// without removed pictures), and when it was created.
struct ReportFields
{
    std::string projectName;
    std::int64_t pictureCount = 0;
    long double totalBytes = 0; // summed in extended precision, so large projects do not overflow it
    std::string totalPictures;  // "Total Pictures:", as "%ld"
    std::string totalSize;      // "Total Size:", mebibytes as "%.2lf MB"
    std::string created;        // "Create:", "%Y-%m-%d %H:%M" local time; empty when the time is 0
};

[[nodiscard]] ReportFields RefreshReport(const ProjectRecords& project, const PictureRecordList& pictures);

// Figures of the report beyond the project's records: what the profiles saved by refusing pictures from
// their first bytes, and how many groups of look-alike pictures the library holds (when counted).
struct ReportSavings
{
    std::int64_t bytesSaved = 0;
    std::string bandwidthSaved; // "Bandwidth Saved:", mebibytes as "%.2f MB"
    std::optional<std::int64_t> similarGroups;
};
[[nodiscard]] ReportSavings ReadReportSavings(const std::filesystem::path& pictureFolder,
                                              std::optional<std::int64_t> similarGroups);

// The report page's file name in the picture folder, and the message when it cannot be written.
inline constexpr std::string_view kReportFileName = "Report.htm";
inline constexpr std::string_view kReportFailedMessage = "Can't create report.htm";

// Writes "Report.htm" into the picture folder from the project's records and the folder's "Project.log".
// The page is replaced whole, so a failed write leaves an earlier report as it was. 1, or 0 when the page
// could not be built or written.
[[nodiscard]] int WriteReport(const ProjectRecords& project, const std::filesystem::path& pictureFolder,
                              std::optional<std::int64_t> similarGroups = std::nullopt);

} // namespace fotorake
