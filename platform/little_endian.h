#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fotorake
{

// 32-bit fields of the fixed-layout files, stored least significant byte first whatever the machine.
inline void PutLe32(std::span<char> bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

[[nodiscard]] inline std::uint32_t GetLe32(std::span<const char> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
    return value;
}

} // namespace fotorake
