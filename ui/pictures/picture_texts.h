#pragma once

#include <cstdint>
#include <string>

#include "library/picture_texts.h"

namespace fotorake
{

struct PictureRecord;

// The texts the picture views show for a picture: UTF-8, as the views' cells, tooltips and the status line
// take them.

// "%dx%dx%db %dDPI": width, height, colour depth in bits and resolution.
[[nodiscard]] std::string PictureGeometryText(const PictureRecord& picture);

// Labels of the item tooltip: pictures shown with a page carry them without a trailing space, pictures
// added one by one during a run with one.
enum class TooltipLabels
{
    Page,
    LiveAdd,
};
// Every fact of the picture, one per line, cut to its first 511 bytes at a character boundary.
[[nodiscard]] std::string PictureTooltip(const PictureRecord& picture, TooltipLabels labels);
// The status line's description of the current picture: name, geometry, download time and notes.
[[nodiscard]] std::string PictureDescription(const PictureRecord& picture);
// The referrer as the link under the name, cut to 255 bytes at a character boundary.
[[nodiscard]] std::string PictureLinkText(const PictureRecord& picture);

} // namespace fotorake
