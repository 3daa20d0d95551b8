#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/store_error.h"

namespace fotorake
{

// The header of a project file, which the task records follow. Little-endian, fixed layout:
// magic "CFR0110" at 0, idCounter at 7, record size 3500 at 11, header size 2254 at 15, then the
// fields below from offset 19.
struct ProjectFileHeader
{
    static constexpr std::string_view kMagic = "CFR0110";
    static constexpr std::uint32_t kRecordSize = 3500;
    static constexpr std::uint32_t kHeaderSize = 2254;
    static constexpr std::size_t kPasswordFlagOffset = 19;
    static constexpr std::size_t kDigestSize = 16;

    std::uint32_t idCounter = 0;
    std::uint8_t passwordFlag = 0;               // '1' when the project has a password
    std::array<std::uint8_t, 31> passwordArea{}; // starts with the MD5 digest of the password
    std::array<std::uint8_t, 63> reserved{};
    std::uint32_t created = 0; // seconds since 1970 (UTC)
    std::array<std::uint32_t, 2> reservedWords{};
    std::array<std::uint8_t, 2128> reservedOptions{}; // an options block, never interpreted

    [[nodiscard]] bool HasPassword() const { return passwordFlag == '1'; }
    [[nodiscard]] bool DigestMatches(std::string_view password) const;

    // The 2254 header bytes.
    [[nodiscard]] std::string Encode() const;
    // Reads the header from the start of a file's bytes. The error tells which check failed: the magic
    // (also when the file is shorter than it), the sizes, or a header cut short.
    [[nodiscard]] static StoreError Decode(std::string_view bytes, ProjectFileHeader& header);
};

} // namespace fotorake
