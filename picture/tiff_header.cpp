#include <algorithm>
#include <array>

#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
enum TiffTag : std::uint16_t
{
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kSamplesPerPixel = 277,
    kXResolution = 282,
    kYResolution = 283,
    kResolutionUnit = 296,
};

// Size in bytes of one value of a field type; 0 for types that are not defined.
std::size_t FieldTypeSize(std::uint16_t fieldType)
{
    switch (fieldType)
    {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

// The values of one directory entry as 32-bit words: one per value, two per rational.
struct EntryValues
{
    // Values are read from at most 63 bytes, so 63 single-byte values at most.
    std::array<std::uint32_t, 63> words{};
    std::size_t count = 0;
};

// The analysis state: byte order and the entry being read belong to this one reader call.
class TiffDirectoryReader
{
public:
    TiffDirectoryReader(ByteView data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    // False when the entry's values do not lie within the data or its type has no size.
    bool ReadValues(std::size_t entry, EntryValues& values) const
    {
        const std::uint16_t fieldType = data_.U16(entry + 2, bigEndian_);
        const std::size_t typeSize = FieldTypeSize(fieldType);
        if (typeSize == 0)
            return false;
        std::uint64_t count = data_.U32(entry + 4, bigEndian_);
        if (count == 0)
            count = 1;
        const std::uint64_t total = count * typeSize;
        const bool indirect = total > 4 || fieldType == 2;
        const std::size_t at = indirect ? data_.U32(entry + 8, bigEndian_) : entry + 8;
        const std::size_t readable = static_cast<std::size_t>(std::min<std::uint64_t>(total, 63));
        if (!data_.Has(at, readable))
            return false;
        values.count = 0;
        const bool rational = fieldType == 5 || fieldType == 10;
        const std::size_t step = rational ? 4 : typeSize;
        for (std::size_t offset = 0; offset + step <= readable && values.count < values.words.size(); offset += step)
            values.words[values.count++] = ReadWord(at + offset, step);
        return values.count > 0;
    }

private:
    std::uint32_t ReadWord(std::size_t at, std::size_t size) const
    {
        switch (size)
        {
        case 1:
            return data_.U8(at);
        case 2:
            return data_.U16(at, bigEndian_);
        case 4:
            return data_.U32(at, bigEndian_);
        default: // DOUBLE: never one of the tags read here
            return 0;
        }
    }

    ByteView data_;
    bool bigEndian_;
};
} // namespace

int ReadTiffHeader(ByteView data, HeaderFacts& facts)
{
    if (data.Size() < 8)
        return IMG_SHORT;
    bool bigEndian = false;
    if (data.U8(0) == 'M' && data.U8(1) == 'M')
        bigEndian = true;
    else if (data.U8(0) != 'I' || data.U8(1) != 'I')
        return IMG_ERROR;
    const std::size_t directory = data.U32(4, bigEndian);
    if (!data.Has(directory, 2))
        return IMG_SHORT;
    const std::size_t entryCount = data.U16(directory, bigEndian);
    if (entryCount == 0)
    {
        facts.bitsPerPixel = 1;
        facts.dpi = 1;
        return 0;
    }

    const TiffDirectoryReader reader(data, bigEndian);
    std::uint32_t bitsSum = 0;
    std::uint32_t lastBits = 0;
    std::size_t bitsCount = 0;
    std::uint32_t samples = 1;
    // Missing resolutions default to -1 / -1, which divides to 1.
    std::uint32_t xNumerator = 0xFFFFFFFF;
    std::uint32_t xDenominator = 0xFFFFFFFF;
    std::uint32_t yNumerator = 0xFFFFFFFF;
    std::uint32_t yDenominator = 0xFFFFFFFF;
    std::uint32_t unit = 2;
    int tagsSeen = 0;
    constexpr int kTagsWanted = 7;
    EntryValues values;
    for (std::size_t i = 0; i < entryCount && tagsSeen < kTagsWanted; ++i)
    {
        const std::size_t entry = directory + 2 + 12 * i;
        if (!data.Has(entry, 12))
            break;
        const std::uint16_t tag = data.U16(entry, bigEndian);
        switch (tag)
        {
        case kImageWidth:
        case kImageLength:
        case kBitsPerSample:
        case kSamplesPerPixel:
        case kXResolution:
        case kYResolution:
        case kResolutionUnit:
            ++tagsSeen;
            break;
        default:
            continue;
        }
        if (!reader.ReadValues(entry, values))
            continue;
        const auto second = values.count > 1 ? values.words[1] : 1;
        switch (tag)
        {
        case kImageWidth:
            facts.width = values.words[0];
            break;
        case kImageLength:
            facts.height = values.words[0];
            break;
        case kBitsPerSample:
            bitsSum = 0;
            for (std::size_t v = 0; v < values.count; ++v)
                bitsSum += values.words[v];
            bitsCount = values.count;
            lastBits = values.words[values.count - 1];
            break;
        case kSamplesPerPixel:
            samples = values.words[0];
            break;
        case kXResolution:
            xNumerator = values.words[0];
            xDenominator = second;
            break;
        case kYResolution:
            yNumerator = values.words[0];
            yDenominator = second;
            break;
        default:
            unit = values.words[0];
            break;
        }
    }

    if (bitsSum == 0)
        bitsSum = lastBits = 8;
    // One value stands for every sample.
    if (bitsCount < samples && bitsCount <= 1)
        bitsSum *= samples;
    // With an even number of samples the last one is alpha, which is not counted.
    const std::uint32_t depth = samples % 2 == 1 ? bitsSum : bitsSum - lastBits;
    facts.bitsPerPixel = static_cast<std::int16_t>(static_cast<std::uint16_t>(depth));
    if (unit == 2) // inch
        facts.dpi = xDenominator == 0 ? 0 : xNumerator / xDenominator;
    else if (unit == 3) // centimetre
        facts.dpi = yDenominator == 0 ? 0 : TruncateDpi((yNumerator / yDenominator) * kDpiPerDotsPerCentimetre);
    return 0;
}

} // namespace fotorake
