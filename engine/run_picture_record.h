#pragma once

#include <cstdint>
#include <string_view>

#include "model/picture_info.h"
#include "platform/link_info.h"

class CXInternet;

// The record of a picture the transfer stored under storedName, as the link found it: `received` is
// what the transfer returned, the picture's size when the response announced none.
[[nodiscard]] _PictureFileRecord MakePictureRecord(const _LinkInfo& link, const CXInternet& transfer,
                                                   std::string_view storedName, std::int64_t received);
