#include "model/picture_sort.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "model/sort_key.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// A numeric key and the current position in one word: sorting the words orders by key and keeps ties in
// their current order. Signed values are mapped so that unsigned order is signed order; descending
// inverts the key, never the position.
std::uint64_t Packed(std::int32_t value, std::uint32_t position, bool ascending)
{
    std::uint32_t mapped = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    if (!ascending)
        mapped = ~mapped;
    return (static_cast<std::uint64_t>(mapped) << 32) | position;
}

template <typename ValueOf>
std::vector<std::uint32_t> SortedByNumber(std::size_t count, bool ascending, const ValueOf& valueOf)
{
    std::vector<std::uint64_t> packed(count);
    for (std::size_t i = 0; i < count; ++i)
        packed[i] = Packed(valueOf(i), static_cast<std::uint32_t>(i), ascending);
    std::sort(packed.begin(), packed.end());
    std::vector<std::uint32_t> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = static_cast<std::uint32_t>(packed[i] & 0xFFFFFFFFu);
    return positions;
}

// Texts compare byte by byte as unsigned values, as strcmp does. For UTF-8 that is also the order of the
// characters, so the referrer's comparison never splits a multibyte character.
struct TextKey
{
    // Sixteen bytes of the text from the current depth, big-endian, zero after its end.
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t position;

    [[nodiscard]] bool SameBytes(const TextKey& other) const { return high == other.high && low == other.low; }
    [[nodiscard]] bool Before(const TextKey& other, bool ascending) const
    {
        if (high != other.high)
            return ascending ? high < other.high : high > other.high;
        if (low != other.low)
            return ascending ? low < other.low : low > other.low;
        return position < other.position;
    }
};

std::uint64_t ChunkAt(std::string_view text, std::size_t depth)
{
    if (depth + 8 <= text.size())
    {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, text.data() + depth, sizeof chunk);
        // Big-endian, so that comparing chunks compares their bytes in order.
        return __builtin_bswap64(chunk);
    }
    std::uint64_t chunk = 0;
    for (std::size_t i = 0; i < 8; ++i)
    {
        const std::size_t at = depth + i;
        const auto byte = at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
        chunk = (chunk << 8) | byte;
    }
    return chunk;
}

// How many bytes from `depth` every text of the run shares with the first one; the whole rest of the
// first text when they are all equal.
std::size_t SharedPrefix(std::span<const TextKey> keys, std::span<const std::string_view> texts, std::size_t depth)
{
    const std::string_view first = texts[keys.front().position];
    std::size_t shared = first.size() > depth ? first.size() - depth : 0;
    for (const TextKey& key : keys.subspan(1))
    {
        const std::string_view text = texts[key.position];
        const std::string_view rest = text.size() > depth ? text.substr(depth, shared) : std::string_view();
        // A text that ends where the first goes on is only a prefix of it: the shared part ends there.
        shared = static_cast<std::size_t>(
            std::mismatch(rest.begin(), rest.end(), first.begin() + static_cast<std::ptrdiff_t>(depth)).first -
            rest.begin());
        if (shared == 0)
            break;
    }
    return shared;
}

// Sorts by sixteen bytes at a time: keys that agree on them and go on past them are sorted further by
// the next sixteen, so each text is read once per level rather than once per comparison. A prefix that
// every text of a run shares (a site's address, say) is skipped in one pass.
void SortTexts(std::span<TextKey> keys, std::span<const std::string_view> texts, std::size_t depth, bool ascending)
{
    if (keys.size() < 2)
        return;
    depth += SharedPrefix(keys, texts, depth);
    for (TextKey& key : keys)
    {
        key.high = ChunkAt(texts[key.position], depth);
        key.low = ChunkAt(texts[key.position], depth + 8);
    }
    std::sort(keys.begin(), keys.end(),
              [ascending](const TextKey& a, const TextKey& b) { return a.Before(b, ascending); });
    std::size_t runStart = 0;
    while (runStart < keys.size())
    {
        std::size_t runEnd = runStart + 1;
        while (runEnd < keys.size() && keys[runEnd].SameBytes(keys[runStart]))
            ++runEnd;
        // A zero last byte means every text of the run ended inside these bytes: they are equal.
        if (runEnd - runStart > 1 && (keys[runStart].low & 0xFFu) != 0)
            SortTexts(keys.subspan(runStart, runEnd - runStart), texts, depth + 16, ascending);
        runStart = runEnd;
    }
}

// The texts are first copied, in their current order, into one block: every later pass then reads them
// in order or from a compact block rather than from records scattered over memory.
template <typename TextOf>
std::vector<std::uint32_t> SortedByText(std::span<const PictureRecord* const> records, bool ascending,
                                        const TextOf& textOf)
{
    std::string block;
    std::vector<std::pair<std::size_t, std::size_t>> spans(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        std::string_view text = textOf(*records[i]);
        text = text.substr(0, text.find('\0'));
        spans[i] = {block.size(), text.size()};
        block.append(text);
    }
    std::vector<std::string_view> texts(records.size());
    std::vector<TextKey> keys(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        texts[i] = std::string_view(block).substr(spans[i].first, spans[i].second);
        keys[i] = {0, 0, static_cast<std::uint32_t>(i)};
    }
    SortTexts(keys, texts, 0, ascending);
    std::vector<std::uint32_t> positions(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        positions[i] = keys[i].position;
    return positions;
}

} // namespace

std::int32_t AreaValue(std::int32_t width, std::int32_t height)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height));
}

std::vector<std::uint32_t> SortedPositions(std::span<const PictureRecord* const> records, int key, bool ascending)
{
    const auto byNumber = [&](auto field)
    { return SortedByNumber(records.size(), ascending, [&](std::size_t i) { return field(*records[i]); }); };
    switch (key)
    {
    case kSortName:
        return SortedByText(records, ascending, [](const PictureRecord& p) { return FieldText(p.fileName); });
    case kSortNotes:
        return SortedByText(records, ascending, [](const PictureRecord& p) { return FieldText(p.notes); });
    case kSortReferrer:
        return SortedByText(records, ascending, [](const PictureRecord& p) { return std::string_view(p.referrer); });
    case kSortSize:
        return byNumber([](const PictureRecord& p) { return p.size; });
    case kSortType:
        return byNumber([](const PictureRecord& p) { return static_cast<std::int32_t>(p.type); });
    case kSortCreated:
        return byNumber([](const PictureRecord& p) { return p.fileDate; });
    case kSortDownloaded:
        return byNumber([](const PictureRecord& p) { return p.downloadTime; });
    case kSortWidth:
        return byNumber([](const PictureRecord& p) { return p.width; });
    case kSortHeight:
        return byNumber([](const PictureRecord& p) { return p.height; });
    case kSortArea:
        return byNumber([](const PictureRecord& p) { return AreaValue(p.width, p.height); });
    case kSortDefinition:
        return byNumber([](const PictureRecord& p) { return p.dpi; });
    default:
    {
        std::vector<std::uint32_t> unchanged(records.size());
        for (std::size_t i = 0; i < unchanged.size(); ++i)
            unchanged[i] = static_cast<std::uint32_t>(i);
        return unchanged;
    }
    }
}

std::vector<std::uint32_t> PositionsGroupedByTask(std::span<const std::int32_t> taskIds)
{
    return SortedByNumber(taskIds.size(), true, [&](std::size_t i) { return taskIds[i]; });
}

} // namespace fotorake
