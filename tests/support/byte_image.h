#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fotorake
{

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

// Empty when the two byte strings are equal, else where they first differ: a failing test shows an
// offset to look up in the layout table instead of thousands of bytes.
[[nodiscard]] inline std::string ByteDifference(std::string_view expected, std::string_view actual)
{
    if (expected == actual)
        return {};
    std::size_t offset = 0;
    while (offset < expected.size() && offset < actual.size() && expected[offset] == actual[offset])
        ++offset;
    std::string text = "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
                       ", first difference at offset " + std::to_string(offset);
    if (offset < expected.size() && offset < actual.size())
        text += ": expected " + std::to_string(static_cast<unsigned char>(expected[offset])) + ", got " +
                std::to_string(static_cast<unsigned char>(actual[offset]));
    return text;
}

} // namespace fotorake
