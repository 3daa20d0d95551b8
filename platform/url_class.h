#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Classes of ClassifyByExtension: 0 neither (never followed), 1 to 21 a page, 22 to 36 a picture.
constexpr std::int32_t kNotFollowedClass = 0;
constexpr std::int32_t kFirstPictureClass = 22;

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
