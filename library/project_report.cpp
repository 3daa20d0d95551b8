/*
 * Builds the report view's figures and the report page file from the project's records, its
 * picture list and its picture folder. RefreshReport counts and sums the pictures that are not
 * removed and formats them with the project's creation time. ReadReportSavings reads the saved
 * bandwidth from the folder and formats it. WriteReport puts the project facts, those savings and
 * the folder's "Project.log" into the page text, then writes it as "Report.htm"; running out of
 * memory while building gives the result 0.
 */
#include "library/project_report.h"

#include <cstdio>
#include <ctime>
#include <new>

#include "library/error_log_table.h"
#include "library/report_page.h"
#include "model/picture_record_list.h"
#include "model/project_records.h"
#include "model/saved_bandwidth.h"
#include "platform/durable_file.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// The project's name is the name field of its first record, and empty when there are no records.
std::string ProjectName(const ProjectRecords& project)
{
    const auto records = project.Records();
    return records.empty() ? std::string() : std::string(FieldText(records.front().name));
}
} // namespace

ReportFields RefreshReport(const ProjectRecords& project, const PictureRecordList& pictures)
{
    ReportFields fields;
    fields.projectName = ProjectName(project);
    pictures.ForEachAppended(0, pictures.Size(),
                             [&](std::size_t, const PictureRecord& picture)
                             {
                                 if (picture.state == kPictureRemoved)
                                     return;
                                 ++fields.pictureCount;
                                 fields.totalBytes += picture.size;
                             });
    // Sizes are in mebibytes: 3,145,728 bytes gives "3.00 MB". The total is a long double, so %Lf
    // is the matching conversion.
    fields.totalPictures = std::to_string(fields.pictureCount);
    char size[64];
    std::snprintf(size, sizeof size, "%.2Lf MB", fields.totalBytes / 1048576.0L);
    fields.totalSize = size;
    // A creation time of 0, a failed local-time conversion or a failed strftime each leave created
    // empty.
    const auto created = static_cast<std::time_t>(project.Header().created);
    std::tm local{};
    char text[32] = {};
    if (created != 0 && localtime_r(&created, &local) != nullptr &&
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) != 0)
        fields.created = text;
    return fields;
}

ReportSavings ReadReportSavings(const std::filesystem::path& pictureFolder, std::optional<std::int64_t> similarGroups)
{
    ReportSavings savings;
    savings.bytesSaved = ReadSavedBandwidth(pictureFolder);
    char size[64];
    std::snprintf(size, sizeof size, "%.2f MB", static_cast<double>(savings.bytesSaved) / 1048576.0);
    savings.bandwidthSaved = size;
    savings.similarGroups = similarGroups;
    return savings;
}

int WriteReport(const ProjectRecords& project, const std::filesystem::path& pictureFolder,
                std::optional<std::int64_t> similarGroups)
{
    try
    {
        ReportPageFacts facts;
        const auto records = project.Records();
        facts.projectName = ProjectName(project);
        // The first record is not counted as a task: 5 records give 4 tasks, and no records give
        // 0.
        facts.taskCount = records.empty() ? 0 : static_cast<std::int64_t>(records.size()) - 1;
        facts.created = static_cast<std::time_t>(project.Header().created);
        const ReportSavings savings = ReadReportSavings(pictureFolder, similarGroups);
        facts.bandwidthSaved = savings.bandwidthSaved;
        facts.similarGroups = savings.similarGroups;
        const std::string page = BuildReportPage(facts, ReadErrorLog(pictureFolder / "Project.log"));
        // The result is 1 only when WriteFileDurably reports success.
        return WriteFileDurably(pictureFolder / kReportFileName, page) ? 1 : 0;
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
}

} // namespace fotorake
