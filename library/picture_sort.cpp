#include "library/picture_sort.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "library/sort_key.h"
#include "platform/text_field.h"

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
    std::uint64_t chunk; // eight bytes of the text from the current depth, big-endian, zero after its end
    std::uint32_t position;
};

std::uint64_t ChunkAt(std::string_view text, std::size_t depth)
{
    std::uint64_t chunk = 0;
    for (std::size_t i = 0; i < 8; ++i)
    {
        const std::size_t at = depth + i;
        const auto byte = at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
        chunk = (chunk << 8) | byte;
    }
    return chunk;
}

// Sorts by eight bytes at a time: keys that agree on this chunk and go on past it are sorted further by
// the next chunk, so each text is read once per level rather than once per comparison.
void SortTexts(std::span<TextKey> keys, std::span<const std::string_view> texts, std::size_t depth, bool ascending)
{
    for (TextKey& key : keys)
        key.chunk = ChunkAt(texts[key.position], depth);
    std::sort(keys.begin(), keys.end(),
              [ascending](const TextKey& a, const TextKey& b)
              {
                  if (a.chunk != b.chunk)
                      return ascending ? a.chunk < b.chunk : a.chunk > b.chunk;
                  return a.position < b.position;
              });
    std::size_t runStart = 0;
    while (runStart < keys.size())
    {
        std::size_t runEnd = runStart + 1;
        while (runEnd < keys.size() && keys[runEnd].chunk == keys[runStart].chunk)
            ++runEnd;
        // A zero last byte means every text of the run ended inside this chunk: they are equal.
        if (runEnd - runStart > 1 && (keys[runStart].chunk & 0xFFu) != 0)
            SortTexts(keys.subspan(runStart, runEnd - runStart), texts, depth + 8, ascending);
        runStart = runEnd;
    }
}

template <typename TextOf>
std::vector<std::uint32_t> SortedByText(std::span<const _PictureInfo* const> records, bool ascending,
                                        const TextOf& textOf)
{
    std::vector<std::string_view> texts(records.size());
    std::vector<TextKey> keys(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        texts[i] = textOf(*records[i]);
        keys[i] = {0, static_cast<std::uint32_t>(i)};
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

std::vector<std::uint32_t> SortedPositions(std::span<const _PictureInfo* const> records, int key, bool ascending)
{
    const auto byNumber = [&](auto field)
    { return SortedByNumber(records.size(), ascending, [&](std::size_t i) { return field(*records[i]); }); };
    switch (key)
    {
    case kSortName:
        return SortedByText(records, ascending, [](const _PictureInfo& p) { return FieldText(p.fileName); });
    case kSortNotes:
        return SortedByText(records, ascending, [](const _PictureInfo& p) { return FieldText(p.notes); });
    case kSortReferrer:
        return SortedByText(records, ascending,
                            [](const _PictureInfo& p) { return std::string_view(p.referrer.c_str()); });
    case kSortSize:
        return byNumber([](const _PictureInfo& p) { return p.size; });
    case kSortType:
        return byNumber([](const _PictureInfo& p) { return static_cast<std::int32_t>(p.type); });
    case kSortCreated:
        return byNumber([](const _PictureInfo& p) { return p.fileDate; });
    case kSortDownloaded:
        return byNumber([](const _PictureInfo& p) { return p.downloadTime; });
    case kSortWidth:
        return byNumber([](const _PictureInfo& p) { return p.width; });
    case kSortHeight:
        return byNumber([](const _PictureInfo& p) { return p.height; });
    case kSortArea:
        return byNumber([](const _PictureInfo& p) { return AreaValue(p.width, p.height); });
    case kSortDefinition:
        return byNumber([](const _PictureInfo& p) { return p.dpi; });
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
