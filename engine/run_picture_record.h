#pragma once

#include <cstdint>
#include <string_view>

#include "model/picture_record.h"
#include "platform/link_record.h"

namespace fotorake
{

class Transfer;

// The record of a picture the transfer stored under storedName, as the link found it: `received` is
// what the transfer returned, the picture's size when the response announced none.
[[nodiscard]] PictureFileRecord MakePictureRecord(const LinkRecord& link, const Transfer& transfer,
                                                  std::string_view storedName, std::int64_t received);

} // namespace fotorake
