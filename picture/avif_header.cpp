#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
// The file's top-level boxes end where the file does, which the first bytes do not tell.
constexpr std::uint64_t kFileEnd = UINT64_MAX;

// One box of an ISO media file: its type and where its contents lie in the data. The contents may
// end beyond the data when the file was cut.
struct Box
{
    char type[4];
    std::size_t contents;
    std::uint64_t end;
};

// The box at the offset, when its header is in the data and its size is sound.
std::optional<Box> BoxAt(ByteView data, std::size_t offset, std::uint64_t parentEnd)
{
    if (!data.Has(offset, 8))
        return std::nullopt;
    Box box{};
    std::memcpy(box.type, data.At(offset + 4), 4);
    std::uint64_t size = data.U32BE(offset);
    box.contents = offset + 8;
    if (size == 1) // a 64-bit size follows the type
    {
        if (!data.Has(offset + 8, 8))
            return std::nullopt;
        size = (static_cast<std::uint64_t>(data.U32BE(offset + 8)) << 32) | data.U32BE(offset + 12);
        box.contents += 8;
    }
    else if (size == 0) // runs to the end of its parent
        size = parentEnd - offset;
    if (size < box.contents - offset || size > parentEnd - offset)
        return std::nullopt;
    box.end = offset + size;
    return box;
}

bool Is(const Box& box, std::string_view type)
{
    return std::memcmp(box.type, type.data(), 4) == 0;
}

// Calls visit for each child box in [begin, end) whose header is in the data; stops when visit says so.
template <typename Visit> void ForEachBox(ByteView data, std::size_t begin, std::uint64_t end, Visit visit)
{
    std::uint64_t position = begin;
    while (position < end && position < data.Size())
    {
        const auto box = BoxAt(data, static_cast<std::size_t>(position), end);
        if (!box || !visit(*box))
            return;
        position = box->end;
    }
}

// The first box of the type among the children, searched along a path of nested types.
std::optional<Box> FindPath(ByteView data, std::size_t begin, std::uint64_t end,
                            std::initializer_list<std::string_view> path)
{
    std::optional<Box> found;
    std::size_t from = begin;
    std::uint64_t to = end;
    for (const std::string_view type : path)
    {
        found.reset();
        ForEachBox(data, from, to,
                   [&](const Box& box)
                   {
                       if (!Is(box, type))
                           return true;
                       found = box;
                       return false;
                   });
        if (!found)
            return std::nullopt;
        // "meta" is a full box: its children follow four bytes of version and flags.
        from = found->contents + (type == "meta" ? 4 : 0);
        to = found->end;
    }
    return found;
}

struct ItemProperties
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitsPerPixel = 0;
    int bitsPerChannel = 0;
    bool alpha = false;
    bool quarterTurn = false;
};

// Reads the properties the primary item is associated with: its extent (ispe), its channels' depths
// (pixi) and a rotation (irot) that swaps its sides. An alpha plane, kept as an auxiliary item, counts
// as one more channel, as PNG counts its alpha channel.
ItemProperties ReadPrimaryItem(ByteView data, const Box& meta)
{
    ItemProperties item;
    std::uint32_t primary = 0;
    // Version 0 numbers items in 16 bits, later versions in 32.
    if (const auto pitm = FindPath(data, meta.contents + 4, meta.end, {"pitm"}); pitm && data.Has(pitm->contents, 1))
    {
        const bool wide = data.U8(pitm->contents) != 0;
        if (data.Has(pitm->contents + 4, wide ? 4 : 2))
            primary = wide ? data.U32BE(pitm->contents + 4) : data.U16BE(pitm->contents + 4);
    }
    const auto ipco = FindPath(data, meta.contents + 4, meta.end, {"iprp", "ipco"});
    const auto ipma = FindPath(data, meta.contents + 4, meta.end, {"iprp", "ipma"});
    if (!ipco)
        return item;

    std::vector<Box> properties; // 1-based in the associations
    ForEachBox(data, ipco->contents, ipco->end,
               [&](const Box& box)
               {
                   properties.push_back(box);
                   return true;
               });
    auto readProperty = [&](const Box& box, bool ofPrimary)
    {
        const std::size_t at = box.contents;
        if (Is(box, "ispe") && ofPrimary && data.Has(at, 12))
        {
            item.width = data.U32BE(at + 4);
            item.height = data.U32BE(at + 8);
        }
        else if (Is(box, "pixi") && ofPrimary && data.Has(at, 5))
        {
            const std::uint8_t channels = data.U8(at + 4);
            int bits = 0;
            for (std::size_t c = 0; c < channels && data.Has(at + 5 + c, 1); ++c)
                bits += data.U8(at + 5 + c);
            item.bitsPerPixel = bits;
            item.bitsPerChannel = channels > 0 && data.Has(at + 5, 1) ? data.U8(at + 5) : 0;
        }
        else if (Is(box, "irot") && ofPrimary && data.Has(at, 1))
            item.quarterTurn = (data.U8(at) & 1) != 0;
        else if (Is(box, "auxC"))
        {
            const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(box.end, data.Size()));
            if (end > at + 4)
            {
                const std::string_view urn(reinterpret_cast<const char*>(data.At(at + 4)), end - at - 4);
                item.alpha = item.alpha || urn.starts_with("urn:mpeg:mpegB:cicp:systems:auxiliary:alpha") ||
                             urn.starts_with("urn:mpeg:hevc:2015:auxid:1");
            }
        }
    };
    if (!ipma || !data.Has(ipma->contents, 8))
    {
        // Without associations every property is taken as the picture's.
        for (const Box& box : properties)
            readProperty(box, true);
        return item;
    }
    const std::uint8_t version = data.U8(ipma->contents);
    const bool wideIndex = (data.U8(ipma->contents + 3) & 1) != 0;
    const std::uint32_t entries = data.U32BE(ipma->contents + 4);
    std::size_t position = ipma->contents + 8;
    for (std::uint32_t e = 0; e < entries; ++e)
    {
        const std::size_t idBytes = version < 1 ? 2 : 4;
        if (!data.Has(position, idBytes + 1))
            break;
        const std::uint32_t id = version < 1 ? data.U16BE(position) : data.U32BE(position);
        const std::uint8_t count = data.U8(position + idBytes);
        position += idBytes + 1;
        for (std::uint8_t a = 0; a < count; ++a)
        {
            const std::size_t indexBytes = wideIndex ? 2 : 1;
            if (!data.Has(position, indexBytes))
                return item;
            const std::size_t index = wideIndex ? (data.U16BE(position) & 0x7FFF) : (data.U8(position) & 0x7F);
            position += indexBytes;
            if (index >= 1 && index <= properties.size())
                readProperty(properties[index - 1], id == primary);
        }
    }
    return item;
}

// The size a track shows its frames at, as 16.16 fixed-point numbers at the end of its header.
void ReadTrackSize(ByteView data, std::size_t begin, std::uint64_t end, HeaderFacts& facts)
{
    const auto tkhd = FindPath(data, begin, end, {"moov", "trak", "tkhd"});
    if (!tkhd || !data.Has(tkhd->contents, 1))
        return;
    const std::size_t sizeAt = tkhd->contents + (data.U8(tkhd->contents) == 1 ? 88 : 76);
    if (data.Has(sizeAt, 8))
    {
        facts.width = data.U32BE(sizeAt) >> 16;
        facts.height = data.U32BE(sizeAt + 4) >> 16;
    }
}

// The number of samples of the first track: an image sequence's frame count.
std::optional<std::uint32_t> SequenceFrames(ByteView data, std::size_t begin, std::uint64_t end)
{
    const auto stsz = FindPath(data, begin, end, {"moov", "trak", "mdia", "minf", "stbl", "stsz"});
    if (!stsz || !data.Has(stsz->contents, 12))
        return std::nullopt;
    return data.U32BE(stsz->contents + 8);
}

// The brands of the file type box, major first; empty when the data does not begin with one.
std::vector<std::string_view> Brands(ByteView data)
{
    std::vector<std::string_view> brands;
    const auto ftyp = BoxAt(data, 0, kFileEnd);
    if (!ftyp || !Is(*ftyp, "ftyp"))
        return brands;
    const auto brand = [&](std::size_t offset)
    { return std::string_view(reinterpret_cast<const char*>(data.At(offset)), 4); };
    if (data.Has(ftyp->contents, 4))
        brands.push_back(brand(ftyp->contents));
    for (std::uint64_t at = ftyp->contents + 8; at + 4 <= ftyp->end && data.Has(static_cast<std::size_t>(at), 4);
         at += 4)
        brands.push_back(brand(static_cast<std::size_t>(at)));
    return brands;
}

bool HasBrand(const std::vector<std::string_view>& brands, std::string_view wanted)
{
    return std::find(brands.begin(), brands.end(), wanted) != brands.end();
}
} // namespace

bool IsAvif(ByteView data)
{
    const auto brands = Brands(data);
    return HasBrand(brands, "avif") || HasBrand(brands, "avis");
}

int ReadAvifHeader(ByteView data, HeaderFacts& facts)
{
    const auto brands = Brands(data);
    if (!HasBrand(brands, "avif") && !HasBrand(brands, "avis"))
        return IMG_ERROR;
    const bool sequence = brands.front() == "avis" || (!HasBrand(brands, "avif") && HasBrand(brands, "avis"));
    facts.frames = 1;
    if (sequence)
        facts.frames = SequenceFrames(data, 0, kFileEnd).value_or(2);

    if (const auto meta = FindPath(data, 0, kFileEnd, {"meta"}))
    {
        const ItemProperties item = ReadPrimaryItem(data, *meta);
        facts.width = item.quarterTurn ? item.height : item.width;
        facts.height = item.quarterTurn ? item.width : item.height;
        facts.bitsPerPixel = static_cast<std::int16_t>(item.bitsPerPixel + (item.alpha ? item.bitsPerChannel : 0));
    }
    // A sequence may carry no still item; its track then gives the size.
    if (sequence && (facts.width == 0 || facts.height == 0))
        ReadTrackSize(data, 0, kFileEnd, facts);
    return facts.width != 0 && facts.height != 0 ? 0 : IMG_SHORT;
}

} // namespace fotorake
