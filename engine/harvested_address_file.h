#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/md5.h"

namespace fotorake
{

class WriteFaults;

// The file in which a project keeps the link digests of the picture addresses its runs have stored, so
// that an update run leaves them alone. Little-endian:
//
//   offset 0   8 bytes   "FRH0100" and a zero byte
//   offset 8   4 bytes   u32 n, the number of digests
//   offset 12  4 bytes   zero
//   offset 16  16 × n    the digests (link digests, as the link store makes them), in ascending byte
//                        order without repeats, so that a lookup is a binary search over the file as read
//
// The file is replaced whole, never changed in place.
inline constexpr std::string_view kHarvestedAddressFile = "Harvested.md5";
// Where a damaged file is set aside, so that what it held is not lost when the next one replaces it.
inline constexpr std::string_view kHarvestedAddressDamaged = "Harvested.md5.damaged";

struct HarvestedAddressRead
{
    enum class Status
    {
        Missing, // no file: no address was stored before
        Read,
        Damaged, // cut short, of another kind or out of order: `problem` says which
    };
    Status status = Status::Missing;
    std::vector<Md5Digest> digests; // ascending, without repeats; empty unless read
    std::string problem;
};

[[nodiscard]] HarvestedAddressRead ReadHarvestedAddressFile(const std::filesystem::path& file);

// Writes the digests, which must be ascending without repeats, durably over `file`. False leaves the
// earlier file as it was, with the reason in `error`.
[[nodiscard]] bool WriteHarvestedAddressFile(const std::filesystem::path& file, std::span<const Md5Digest> digests,
                                             WriteFaults* faults, std::error_code& error);

} // namespace fotorake
