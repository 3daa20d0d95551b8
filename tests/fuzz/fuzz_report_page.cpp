#include <cstddef>
#include <cstdint>
#include <string>

#include "library/error_log_table.h"
#include "library/report_page.h"

using namespace fotorake;

namespace
{
std::size_t CountOf(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The same table with every character that markup could use replaced by a letter: the page built from it
// has exactly the elements the rows themselves add, links included.
ErrorLogTable Tamed(ErrorLogTable table)
{
    for (ErrorLogTable::Row& row : table.rows)
    {
        for (std::string& value : row)
        {
            for (char& c : value)
                c = c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' ? 'x' : c;
        }
    }
    return table;
}
} // namespace

// A log on disk may be garbled or hand-made: parsing must never crash, and whatever it holds, no value
// opens or closes a tag or a script: the page has as many as the one built from the tamed values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ErrorLogTable table = ParseErrorLog(text);
    ReportPageFacts facts;
    facts.projectName = text.substr(0, 64);
    facts.taskCount = 1;
    const std::string page = BuildReportPage(facts, table);
    facts.projectName = "name";
    const std::string tamePage = BuildReportPage(facts, Tamed(table));
    if (CountOf(page, "<") != CountOf(tamePage, "<") || CountOf(page, ">") != CountOf(tamePage, ">"))
        __builtin_trap();
    return 0;
}
