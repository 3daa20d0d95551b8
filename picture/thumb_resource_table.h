#pragma once

#include <cstdint>
#include <span>

namespace fotorake
{

// The badges compiled into the program; the table is generated from res/badges at build time.
struct ThumbResourceEntry
{
    int id;
    std::span<const std::uint8_t> bytes;
};

extern const std::span<const ThumbResourceEntry> kThumbResourceTable;

} // namespace fotorake
