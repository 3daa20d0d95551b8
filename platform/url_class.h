#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fotorake
{

// Classes of ClassifyByExtension: 0 neither (never followed), 1 to 21 a page, 22 to 41 a picture.
constexpr std::int32_t kNotFollowedClass = 0;
constexpr std::int32_t kFirstPictureClass = 22;
// Today's picture formats: .webp, .avif, .apng, .svg and .svgz, in this order.
constexpr std::int32_t kWebpClass = 37;
constexpr std::int32_t kAvifClass = 38;
constexpr std::int32_t kApngClass = 39;
constexpr std::int32_t kSvgClass = 40;
constexpr std::int32_t kSvgzClass = 41;
constexpr std::int32_t kLastLinkClass = kSvgzClass;

[[nodiscard]] constexpr bool IsPictureClass(std::int32_t linkClass)
{
    return linkClass >= kFirstPictureClass;
}

// Page, picture or neither, decided from the extension of the URL's path alone: the query and the
// fragment never count, and case is ignored.
[[nodiscard]] std::int32_t ClassifyByExtension(std::string_view url);

// The extension of the URL's path, dot included and case kept; empty when there is none or the URL
// cannot be split.
[[nodiscard]] std::string UrlPathExtension(std::string_view url);

} // namespace fotorake
