#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fotorake
{

// Bounds-checked reads of little- and big-endian fields from outside data. Every reader asks Has()
// before it reads, so a short or lying header can never make it read past the data.
class ByteView
{
public:
    explicit ByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] std::size_t Size() const { return bytes_.size(); }
    [[nodiscard]] bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    [[nodiscard]] const std::uint8_t* At(std::size_t offset) const { return bytes_.data() + offset; }

    [[nodiscard]] std::uint8_t U8(std::size_t offset) const { return bytes_[offset]; }
    [[nodiscard]] std::uint16_t U16LE(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    [[nodiscard]] std::uint16_t U16BE(std::size_t offset) const
    {
        return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
    }
    [[nodiscard]] std::uint32_t U32LE(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(U16LE(offset)) | (static_cast<std::uint32_t>(U16LE(offset + 2)) << 16);
    }
    [[nodiscard]] std::uint32_t U32BE(std::size_t offset) const
    {
        return (static_cast<std::uint32_t>(U16BE(offset)) << 16) | static_cast<std::uint32_t>(U16BE(offset + 2));
    }
    [[nodiscard]] std::uint16_t U16(std::size_t offset, bool bigEndian) const
    {
        return bigEndian ? U16BE(offset) : U16LE(offset);
    }
    [[nodiscard]] std::uint32_t U32(std::size_t offset, bool bigEndian) const
    {
        return bigEndian ? U32BE(offset) : U32LE(offset);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace fotorake
