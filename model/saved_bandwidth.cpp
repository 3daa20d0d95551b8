/*
 * Keeps a project's running total of saved bytes in a two-line text file. SavedBandwidthText and
 * ParseSavedBandwidth are inverses of each other. Reading treats a missing, overlong or unreadable
 * file as 0. Adding reads the old total, adds with saturation and rewrites the whole file durably.
 */
#include "model/saved_bandwidth.h"

#include <charconv>
#include <fstream>
#include <limits>

#include "platform/durable_file.h"

namespace fotorake
{

namespace
{
// The version line must match exactly, its newline included.
constexpr std::string_view kFirstLine = "Fotorake profile savings 1\n";
constexpr std::string_view kName = "bytesSaved=";
// The file holds two short lines; anything longer is not ours.
constexpr std::size_t kMostBytes = 256;
} // namespace

std::string SavedBandwidthText(std::int64_t bytesSaved)
{
    return std::string(kFirstLine) + std::string(kName) + std::to_string(bytesSaved) + "\n";
}

std::optional<std::int64_t> ParseSavedBandwidth(std::string_view text)
{
    if (!text.starts_with(kFirstLine))
        return std::nullopt;
    text.remove_prefix(kFirstLine.size());
    if (!text.starts_with(kName) || !text.ends_with('\n'))
        return std::nullopt;
    // Keeps only what lies between "bytesSaved=" and the final newline: "bytesSaved=1234\n" leaves
    // "1234".
    text = text.substr(kName.size(), text.size() - kName.size() - 1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole remainder must be a number. "12x", an empty value, a negative one or one beyond
    // the int64 range is refused.
    if (error != std::errc{} || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::int64_t ReadSavedBandwidth(const std::filesystem::path& pictureFolder)
{
    std::ifstream in(pictureFolder / kSavedBandwidthFile, std::ios::binary);
    // Reading one byte past the limit tells an overlong file from one exactly at the limit. A
    // missing file gives a count of 0 and fails to parse.
    std::string text(kMostBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMostBytes)
        return 0;
    return ParseSavedBandwidth(text).value_or(0);
}

bool AddSavedBandwidth(const std::filesystem::path& pictureFolder, std::int64_t bytesSaved)
{
    // Zero or negative savings leave the file untouched and count as success.
    if (bytesSaved <= 0)
        return true;
    const std::int64_t before = ReadSavedBandwidth(pictureFolder);
    // The total saturates instead of overflowing: max−5 plus 10 stays at the int64 maximum.
    const std::int64_t total = before > std::numeric_limits<std::int64_t>::max() - bytesSaved
                                   ? std::numeric_limits<std::int64_t>::max()
                                   : before + bytesSaved;
    return WriteFileDurably(pictureFolder / kSavedBandwidthFile, SavedBandwidthText(total));
}

} // namespace fotorake
