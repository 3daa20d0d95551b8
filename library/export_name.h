#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fotorake
{

// The longest file name the common Linux, macOS and Windows file systems all take, in bytes.
inline constexpr std::size_t kMaxExportNameBytes = 255;

// One path component made safe to create on every file system a user may export to (ext4, btrfs,
// NTFS, exFAT, FAT32 on a stick, SMB shares): separators, control characters, the characters Windows
// refuses and bytes that are not UTF-8 become "_"; trailing dots and spaces go; "." and ".." and the
// reserved device names (CON, NUL, COM1, ...) get a leading "_"; an over-long name is cut at a
// character boundary before its extension so the extension survives (maxBytes leaves room for a
// sidecar's extension). Never empty.
[[nodiscard]] std::string SafeExportName(std::string_view name, std::size_t maxBytes = kMaxExportNameBytes);

// The name a clash falls back to: "photo (2).jpg" for copy 2 of "photo.jpg", still within maxBytes.
// `name` must already be safe.
[[nodiscard]] std::string NumberedExportName(std::string_view name, int number,
                                             std::size_t maxBytes = kMaxExportNameBytes);

} // namespace fotorake
