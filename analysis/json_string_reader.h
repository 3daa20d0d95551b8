#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace fotorake
{

// How far ReadJsonStrings got.
enum class JsonReadEnd
{
    Complete,  // the whole text is one JSON value
    Malformed, // the text stopped being JSON; the strings before that point were visited
    TooDeep,   // objects and arrays nest deeper than kMaxJsonDepth
    TooLarge,  // the text is longer than kMaxJsonBytes; nothing was visited
};

// Nesting of a page's data block seldom passes ten; past 64 it is a hostile one, and each level costs
// a frame of the reader's recursion.
inline constexpr std::size_t kMaxJsonDepth = 64;
// A data block is part of a page, which page analysis reads up to 1 GiB of; beyond 8 MiB it is no list
// of pictures.
inline constexpr std::size_t kMaxJsonBytes = std::size_t{8} << 20;

// One string value of a JSON text: the member name it is the value of (an array's elements have the
// array's), the member name of the object or array that holds it, and its decoded UTF-8 text. The
// views are valid during the call only.
struct JsonStringValue
{
    std::string_view key;
    std::string_view containerKey;
    std::string_view text;
};

// Reads a JSON text (RFC 8259) and calls `visit` for every string value in document order; member
// names are not visited. Nothing is evaluated: the reader only tokenises.
[[nodiscard]] JsonReadEnd ReadJsonStrings(std::string_view json,
                                          const std::function<void(const JsonStringValue&)>& visit);

} // namespace fotorake
