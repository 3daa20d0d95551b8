/*
 * Reads and writes the small text file that carries a paused run's figures to the run that resumes
 * it. RunTotalsText writes a fixed first line, then one name=value line per count: those in the
 * kCounts table of member pointers, then each not-taken reason under its prefixed name, then
 * bytes, bytesSaved and elapsed time. ParseRunTotals walks the lines back through SetValue with
 * the same names. Unknown names are skipped, so a file with fewer or extra counts still loads. A
 * line without '=', a bad or negative number, or a wrong first line rejects the whole file.
 */
#include "engine/run_totals_file.h"

#include <array>
#include <charconv>
#include <fcntl.h>

#include "platform/durable_file.h"
#include "platform/fd_io.h"
#include "platform/file_descriptor.h"

namespace fotorake
{

namespace
{
// The first line must match exactly; any other text rejects the file.
constexpr std::string_view kFirstLine = "Fotorake run totals 1";
// The file holds a few dozen short lines; anything longer is not ours.
constexpr std::size_t kMostBytes = 4096;

struct CountName
{
    std::string_view name;
    // A member pointer lets the one table drive both writing and parsing.
    std::int32_t RunFigures::*count;
};

constexpr std::array<CountName, 8> kCounts = {{
    {"pagesDownloaded", &RunFigures::pagesDownloaded},
    {"picturesDownloaded", &RunFigures::picturesDownloaded},
    {"duplicatePictures", &RunFigures::duplicatePictures},
    {"picturesFiltered", &RunFigures::picturesFiltered},
    {"pageErrors", &RunFigures::pageErrors},
    {"pictureErrors", &RunFigures::pictureErrors},
    {"picturesSkipped", &RunFigures::picturesSkipped},
    {"robotsRefused", &RunFigures::robotsRefused},
}};

constexpr std::string_view kNotTakenPrefix = "notTaken.";
constexpr std::string_view kBytesName = "bytes";
constexpr std::string_view kElapsedName = "elapsedMs";
constexpr std::string_view kBytesSavedName = "bytesSaved";

template <typename Number> std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    // The whole value must be consumed and must not be negative: "12x", "-3" and out-of-range
    // values all give none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

void AppendLine(std::string& text, std::string_view name, std::int64_t value)
{
    text.append(name).append("=").append(std::to_string(value)).append("\n");
}

// False when the value is not a count.
bool SetValue(RunTotals& totals, std::string_view name, std::string_view value)
{
    // These three are read as 64-bit values. Every other count is read as 32-bit, so a count above
    // 2147483647 rejects the file.
    if (name == kBytesName || name == kElapsedName || name == kBytesSavedName)
    {
        const std::optional<std::int64_t> number = ParseNumber<std::int64_t>(value);
        if (!number)
            return false;
        if (name == kBytesName)
            totals.bytes = *number;
        else if (name == kBytesSavedName)
            totals.figures.bytesSaved = *number;
        else
            totals.elapsed = std::chrono::milliseconds(*number);
        return true;
    }
    std::int32_t* count = nullptr;
    for (const CountName& entry : kCounts)
    {
        if (entry.name == name)
            count = &(totals.figures.*entry.count);
    }
    // The loop stops once a count is found. Otherwise it compares the text after "notTaken." with
    // each reason's name.
    for (std::size_t i = 0; i < kNotTakenReasons && count == nullptr; ++i)
    {
        if (name.starts_with(kNotTakenPrefix) &&
            name.substr(kNotTakenPrefix.size()) == NotTakenReasonName(static_cast<NotTakenReason>(i)))
            count = &totals.figures.notTaken[i];
    }
    // An unknown name is accepted and ignored.
    if (count == nullptr)
        return true;
    const std::optional<std::int32_t> number = ParseNumber<std::int32_t>(value);
    if (number)
        *count = *number;
    return number.has_value();
}
} // namespace

std::string RunTotalsText(const RunTotals& totals)
{
    std::string text(kFirstLine);
    text += '\n';
    for (const CountName& entry : kCounts)
        AppendLine(text, entry.name, totals.figures.*entry.count);
    for (std::size_t i = 0; i < kNotTakenReasons; ++i)
        AppendLine(text, std::string(kNotTakenPrefix) + std::string(NotTakenReasonName(static_cast<NotTakenReason>(i))),
                   totals.figures.notTaken[i]);
    AppendLine(text, kBytesName, totals.bytes);
    AppendLine(text, kBytesSavedName, totals.figures.bytesSaved);
    AppendLine(text, kElapsedName, totals.elapsed.count());
    return text;
}

std::optional<RunTotals> ParseRunTotals(std::string_view text)
{
    std::size_t lineEnd = text.find('\n');
    // A file holding only the first line passes: lineEnd is npos, the loop never runs, and default
    // totals come back.
    if (text.substr(0, lineEnd) != kFirstLine)
        return std::nullopt;
    RunTotals totals;
    while (lineEnd != std::string_view::npos)
    {
        // After a trailing newline the rest is empty; the empty line is skipped, and npos ends the
        // loop. A last line without a newline is still read to the end.
        text.remove_prefix(lineEnd + 1);
        lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !SetValue(totals, line.substr(0, equals), line.substr(equals + 1)))
            return std::nullopt;
    }
    return totals;
}

std::optional<RunTotals> ReadRunTotalsFile(const std::filesystem::path& file)
{
    // Only a regular file is read: a FIFO put in its place would block the start of the run.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.IsOpen())
        return std::nullopt;
    std::array<char, kMostBytes> bytes{};
    // Only the bytes the read reports are parsed; the rest of the zeroed buffer is ignored.
    const IoResult read = ReadFully(fd.Get(), bytes.data(), bytes.size());
    if (read.end == IoEnd::Failed || read.Complete())
        return std::nullopt;
    return ParseRunTotals(std::string_view(bytes.data(), read.bytes));
}

bool WriteRunTotalsFile(const std::filesystem::path& file, const RunTotals& totals)
{
    // The result is whatever WriteFileDurably reports.
    return WriteFileDurably(file, RunTotalsText(totals));
}

} // namespace fotorake
