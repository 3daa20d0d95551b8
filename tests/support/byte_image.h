#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A file or record built byte by byte from a layout table: zero bytes, with numbers put little-endian
// and texts put at their offsets. Tests compare what our code writes against it.
class ByteImage
{
public:
    explicit ByteImage(std::size_t size) : bytes_(size, '\0') {}

    ByteImage& U8(std::size_t offset, std::uint8_t value) { return Put(offset, value, 1); }
    ByteImage& U16(std::size_t offset, std::uint16_t value) { return Put(offset, value, 2); }
    ByteImage& U32(std::size_t offset, std::uint32_t value) { return Put(offset, value, 4); }
    ByteImage& I16(std::size_t offset, std::int16_t value) { return Put(offset, static_cast<std::uint16_t>(value), 2); }
    ByteImage& I32(std::size_t offset, std::int32_t value) { return Put(offset, static_cast<std::uint32_t>(value), 4); }
    ByteImage& Text(std::size_t offset, std::string_view text)
    {
        bytes_.replace(offset, text.size(), text);
        return *this;
    }

    [[nodiscard]] const std::string& Bytes() const { return bytes_; }

private:
    ByteImage& Put(std::size_t offset, std::uint32_t value, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            bytes_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return *this;
    }

    std::string bytes_;
};
