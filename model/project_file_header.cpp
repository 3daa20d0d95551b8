/*
 * Converts the fixed 2254-byte project file header to and from bytes, and checks a password
 * against the stored digest. Encode starts from a zeroed buffer and writes each field at its fixed
 * offset, with 32-bit values little-endian. Decode checks the magic, then the record and header
 * sizes, then the length, before it copies any field.
 */
#include "model/project_file_header.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/md5.h"

namespace fotorake
{

namespace
{
// The caller must have sized bytes to hold offset + N.
template <std::size_t N> void PutBytes(std::string& bytes, std::size_t offset, const std::array<std::uint8_t, N>& from)
{
    std::memcpy(bytes.data() + offset, from.data(), N);
}

// The caller must have checked that bytes holds offset + N bytes.
template <std::size_t N> void GetBytes(std::string_view bytes, std::size_t offset, std::array<std::uint8_t, N>& into)
{
    std::memcpy(into.data(), bytes.data() + offset, N);
}

// Each field ends where the next starts. The flag sits at 19, the 31-byte password area at 20
// reaches 51, the 63 reserved bytes reach 114, and created plus two words reach 126.
constexpr std::size_t kIdCounterOffset = 7;
constexpr std::size_t kRecordSizeOffset = 11;
constexpr std::size_t kHeaderSizeOffset = 15;
constexpr std::size_t kPasswordAreaOffset = 20;
constexpr std::size_t kReservedOffset = 51;
constexpr std::size_t kCreatedOffset = 114;
constexpr std::size_t kReservedWordsOffset = 118;
constexpr std::size_t kReservedOptionsOffset = 126;
// The options block is the last field: 126 + 2128 = 2254.
static_assert(kReservedOptionsOffset + 2128 == ProjectFileHeader::kHeaderSize);
} // namespace

bool ProjectFileHeader::DigestMatches(std::string_view password) const
{
    const Md5Digest digest = Md5(password);
    // Only as many bytes as the digest holds are compared; the rest of the 31-byte area is
    // ignored.
    return std::equal(digest.begin(), digest.end(), passwordArea.begin());
}

std::string ProjectFileHeader::Encode() const
{
    std::string bytes(kHeaderSize, '\0');
    // The magic fills bytes 0 to 6 without a terminator.
    bytes.replace(0, kMagic.size(), kMagic);
    PutLe32(bytes, kIdCounterOffset, idCounter);
    // The sizes come from the constants rather than from fields, so every encoded header carries
    // 3500 and 2254 and passes Decode's size check.
    PutLe32(bytes, kRecordSizeOffset, kRecordSize);
    PutLe32(bytes, kHeaderSizeOffset, kHeaderSize);
    bytes[kPasswordFlagOffset] = static_cast<char>(passwordFlag);
    PutBytes(bytes, kPasswordAreaOffset, passwordArea);
    PutBytes(bytes, kReservedOffset, reserved);
    PutLe32(bytes, kCreatedOffset, created);
    PutLe32(bytes, kReservedWordsOffset, reservedWords[0]);
    PutLe32(bytes, kReservedWordsOffset + 4, reservedWords[1]);
    PutBytes(bytes, kReservedOptionsOffset, reservedOptions);
    return bytes;
}

StoreError ProjectFileHeader::Decode(std::string_view bytes, ProjectFileHeader& header)
{
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
        return StoreError::BadMagic;
    // Both size words end by byte 19, so a cut file with wrong sizes reports BadHeaderSizes ahead
    // of ShortHeader.
    if (bytes.size() < kPasswordFlagOffset || GetLe32(bytes, kRecordSizeOffset) != kRecordSize ||
        GetLe32(bytes, kHeaderSizeOffset) != kHeaderSize)
        return StoreError::BadHeaderSizes;
    // Only a header with correct sizes that is cut short gets here; a 500-byte file gives
    // ShortHeader.
    if (bytes.size() < kHeaderSize)
        return StoreError::ShortHeader;
    // Fields are assigned only after every check passes, so a failed Decode leaves header
    // unchanged.
    header.idCounter = GetLe32(bytes, kIdCounterOffset);
    header.passwordFlag = static_cast<std::uint8_t>(bytes[kPasswordFlagOffset]);
    GetBytes(bytes, kPasswordAreaOffset, header.passwordArea);
    GetBytes(bytes, kReservedOffset, header.reserved);
    header.created = GetLe32(bytes, kCreatedOffset);
    header.reservedWords = {GetLe32(bytes, kReservedWordsOffset), GetLe32(bytes, kReservedWordsOffset + 4)};
    GetBytes(bytes, kReservedOptionsOffset, header.reservedOptions);
    return StoreError::None;
}

} // namespace fotorake
