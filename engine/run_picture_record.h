#pragma once

#include <cstdint>
#include <string_view>

#include "engine/link_info.h"
#include "model/picture_info.h"

class CXInternet;

// The picture type code of a stored name, from the extension after its 23rd character: "asf" 1,
// "avi" 2, "bmp" 3, "gif" 4, "jpg" 5, "mov" 6, "mpg" 7, "pcx" 8, "png" 9, "rm" 10; 0 for any other
// (a TIFF included) and for a name shorter than 25 characters.
[[nodiscard]] std::uint8_t PictureTypeOfStoredName(std::string_view storedName);

// The record of a picture the transfer stored under storedName, as the link found it: `received` is
// what the transfer returned, the picture's size when the response announced none.
[[nodiscard]] _PictureFileRecord MakePictureRecord(const _LinkInfo& link, const CXInternet& transfer,
                                                   std::string_view storedName, std::int64_t received);
