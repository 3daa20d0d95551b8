/*
 * Builds the text pieces of a run's progress line: grouped numbers, clock times, speeds and the
 * column width of UTF-8 text. ProgressLine gathers its parts from ProgressFacts and joins them
 * with a middle dot. It drops parts from the end until the line fits the given columns, then cuts
 * by characters if even the first part is too wide.
 */
#include "cli/progress_text.h"

#include <cstdio>
#include <vector>

namespace fotorake
{

namespace
{
// The middle dot is two bytes in UTF-8 but one character, so ColumnsOf counts the separator as
// three columns.
constexpr const char* kSeparator = " \xc2\xb7 "; // " · "

// ("pages", 135, 453) gives "pages 135/588"; the second number is done plus queued.
std::string DoneOfKnown(const char* what, std::int64_t done, std::int64_t queued)
{
    return std::string(what) + ' ' + GroupedNumber(done) + '/' + GroupedNumber(done + queued);
}
} // namespace

std::string GroupedNumber(std::int64_t value)
{
    // The sign is taken off before grouping and put back after. For 1234567, a comma goes in
    // before the last three digits, giving "1234,567", and then after the first digit, giving
    // "1,234,567".
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return value < 0 ? "-" + digits : digits;
}

std::string ClockText(std::chrono::milliseconds elapsed)
{
    // Milliseconds are cut to whole seconds. 3,723,000 ms gives "1:02:03", while 727,000 ms stays
    // under an hour and gives "12:07".
    const long long seconds = elapsed.count() / 1000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

std::string SpeedText(double kilobytesPerSecond)
{
    char text[32];
    // 4505.6 gives "4.4 MB/s", 820 gives "820 KB/s", and 0.5 is shown in bytes as "512 B/s".
    if (kilobytesPerSecond >= 1024)
        std::snprintf(text, sizeof text, "%.1f MB/s", kilobytesPerSecond / 1024);
    else if (kilobytesPerSecond >= 1)
        std::snprintf(text, sizeof text, "%.0f KB/s", kilobytesPerSecond);
    else
        std::snprintf(text, sizeof text, "%.0f B/s", kilobytesPerSecond * 1024);
    return text;
}

std::size_t ColumnsOf(const std::string& text)
{
    std::size_t columns = 0;
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

std::string ProgressLine(const ProgressFacts& facts, std::size_t columns)
{
    const RunFigures& f = facts.figures;
    // Done counts every outcome a picture link can reach, so done plus queued is the total known
    // so far.
    const std::int64_t picturesDone =
        std::int64_t{f.picturesDownloaded} + f.picturesFiltered + f.duplicatePictures + f.pictureErrors;
    std::string pictures = DoneOfKnown("pictures", picturesDone, f.picturesQueued);
    if (f.picturesFiltered > 0 || f.duplicatePictures > 0)
        pictures += " (" + GroupedNumber(f.picturesFiltered) + " filtered, " + GroupedNumber(f.duplicatePictures) +
                    " duplicate)";
    std::string time = ClockText(facts.elapsed);
    if (facts.left)
        time += ", about " + ClockText(*facts.left) + " left";
    // In the order they are given up when the terminal is narrow, the last one first.
    const std::vector<std::string> parts = {
        DoneOfKnown("pages", std::int64_t{f.pagesDownloaded} + f.pageErrors, f.pagesQueued),
        std::move(pictures),
        SpeedText(facts.kilobytesPerSecond),
        std::move(time),
        "errors " + GroupedNumber(std::int64_t{f.pageErrors} + f.pictureErrors),
        std::to_string(f.activeConnections) + '/' + std::to_string(facts.connections) + " connections",
    };
    std::string line;
    for (const std::string& part : parts)
    {
        // The first part is always kept, even when it is too wide. The loop stops at the first
        // later part that does not fit, so no shorter part after it is tried.
        const std::string longer = line.empty() ? part : line + kSeparator + part;
        if (ColumnsOf(longer) > columns && !line.empty())
            break;
        line = longer;
    }
    // Even the first part may be too wide for a very narrow terminal.
    std::string fitted;
    std::size_t used = 0;
    for (const char c : line)
    {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // The cut falls at the start of the character that would take column columns+1, so a
        // multibyte character is never split.
        if (starts && ++used > columns)
            break;
        fitted += c;
    }
    return fitted;
}

} // namespace fotorake
