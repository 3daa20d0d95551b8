#include "library/project_report.h"

#include <new>

#include "library/error_log_table.h"
#include "library/report_page.h"
#include "model/project.h"
#include "platform/durable_file.h"
#include "platform/text_field.h"

int WriteReport(const CProject& project, const std::filesystem::path& pictureFolder)
{
    try
    {
        ReportPageFacts facts;
        const auto records = project.Records();
        if (!records.empty())
            facts.projectName = std::string(FieldText(records.front().name));
        facts.taskCount = records.empty() ? 0 : static_cast<std::int64_t>(records.size()) - 1;
        facts.created = static_cast<std::time_t>(project.Header().created);
        const std::string page = BuildReportPage(facts, ReadErrorLog(pictureFolder / "Project.log"));
        return WriteFileDurably(pictureFolder / kReportFileName, page) ? 1 : 0;
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
}
