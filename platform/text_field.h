#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace fotorake
{

// Fixed-width text fields of the stored records: NUL-terminated, at most width - 1 bytes. Text is UTF-8;
// a cut never splits a character, so no record holds half of one.
[[nodiscard]] std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes);

inline void CopyToField(char* field, std::size_t width, std::string_view text)
{
    const std::size_t length = Utf8CutLength(text, width - 1);
    // An empty view may have no address at all, which memcpy must not be given even for no bytes.
    if (length > 0)
        std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, width - length);
}

template <std::size_t N> void CopyToField(char (&field)[N], std::string_view text)
{
    CopyToField(field, N, text);
}

// The text of a field up to its first NUL (or its whole width when it has none).
template <std::size_t N> [[nodiscard]] std::string_view FieldText(const char (&field)[N])
{
    return {field, strnlen(field, N)};
}

} // namespace fotorake
