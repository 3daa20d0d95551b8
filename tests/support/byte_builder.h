#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fotorake
{

// Builds binary test fixtures field by field, so that a test shows the layout it relies on.
class ByteBuilder
{
public:
    ByteBuilder& Bytes(std::string_view bytes)
    {
        data_.append(bytes);
        return *this;
    }
    ByteBuilder& U8(std::uint32_t value)
    {
        data_.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    ByteBuilder& U16LE(std::uint32_t value) { return U8(value).U8(value >> 8); }
    ByteBuilder& U16BE(std::uint32_t value) { return U8(value >> 8).U8(value); }
    ByteBuilder& U32LE(std::uint32_t value) { return U16LE(value).U16LE(value >> 16); }
    ByteBuilder& U32BE(std::uint32_t value) { return U16BE(value >> 16).U16BE(value); }
    ByteBuilder& Zeros(std::size_t count) { return Fill(count, 0); }
    ByteBuilder& Fill(std::size_t count, std::uint8_t value)
    {
        data_.append(count, static_cast<char>(value));
        return *this;
    }
    // A fixed-width text field: the text, then NULs up to the width.
    ByteBuilder& Text(std::string_view text, std::size_t width)
    {
        data_.append(text.substr(0, width));
        return Zeros(width - std::min(width, text.size()));
    }
    // Overwrites bytes already built, for fixtures that patch one field.
    ByteBuilder& PutU32LE(std::size_t offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            data_[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return *this;
    }

    [[nodiscard]] std::size_t Size() const { return data_.size(); }
    [[nodiscard]] const std::string& Str() const { return data_; }
    [[nodiscard]] const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(data_.data()); }

private:
    std::string data_;
};

} // namespace fotorake
