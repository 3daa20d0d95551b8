#include <cstddef>
#include <cstdint>
#include <string>

#include "library/error_log_table.h"
#include "library/report_page.h"

namespace
{
std::size_t CountOf(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

// A log on disk may be garbled or hand-made: parsing must never crash, and whatever it holds, the page
// keeps exactly its own elements: no value opens or closes a tag or a script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::string emptyPage = BuildReportPage({"name", 1, 0}, {});
    const ErrorLogTable table = ParseErrorLog(text);
    const std::string page = BuildReportPage({text.substr(0, 64), 1, 0}, table);
    if (CountOf(page, "<") != CountOf(emptyPage, "<") || CountOf(page, ">") != CountOf(emptyPage, ">"))
        __builtin_trap();
    return 0;
}
