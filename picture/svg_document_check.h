#pragma once

#include <cstddef>
#include <string_view>

namespace fotorake
{

enum class SvgCheck
{
    Accepted,
    TooLarge,       // more text, elements or nesting than a drawing needs
    ExpandsTooMuch, // entities whose expansion would dwarf the document (a "billion laughs")
    LoadsOutside,   // an entity read from outside the document
};

// Limits that hold an SVG document to what a drawing needs before the renderer sees it: the renderer's
// own limits are far wider (a million elements) or left to its XML parser, and a hostile document
// should be refused fast, from its text alone.
struct SvgLimits
{
    std::size_t maxBytes = 16 << 20;
    std::size_t maxElements = 200'000;
    std::size_t maxDepth = 200;
    std::size_t maxEntityExpansion = 1 << 20; // bytes that entity references may add
};

[[nodiscard]] SvgCheck CheckSvgDocument(std::string_view text, const SvgLimits& limits = {});

} // namespace fotorake
