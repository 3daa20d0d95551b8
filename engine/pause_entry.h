#pragma once

#include <array>
#include <cstddef>

#include "platform/link_record.h"

namespace fotorake
{

// One queued link as the queue file (".m02") stores it: taskId, classHint and level as little-endian
// 32-bit values, then text (64 bytes), url, postData and referrer (256 bytes each), each NUL-terminated
// and zero-padded, longer texts cut to the field.
constexpr std::size_t kPauseEntrySize = 844;
using PauseEntryBytes = std::array<char, kPauseEntrySize>;

[[nodiscard]] PauseEntryBytes EncodePauseEntry(const LinkRecord& link);
[[nodiscard]] LinkRecord DecodePauseEntry(const PauseEntryBytes& bytes);

} // namespace fotorake
