#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/link_record.h"

namespace fotorake
{

// The queue file's fields hold 255 bytes of an address; a longer one is kept whole in a file of ours
// beside it (".m03"), so that a resumed run fetches the real address. Little-endian:
//
//   offset 0   8 bytes   "FRL0100" and a zero byte
//   then per queued link with a field longer than its place in the queue file:
//              u32 the link's index in the queue file, then url, postData and referrer, each as a u32
//              length and that many bytes
//
// A record whose field does not begin with what the queue file holds belongs to another queue and is
// passed over.
inline constexpr std::string_view kPauseLongFieldsExtension = ".m03";

struct PauseLongFields
{
    std::string url;
    std::string postData;
    std::string referrer;
};

// The file's header, to which AppendPauseLongFields adds.
[[nodiscard]] std::string PauseLongFieldsHeader();
// Adds a record for the link when one of its fields is longer than the queue file keeps.
void AppendPauseLongFields(std::string& file, std::uint32_t index, const LinkRecord& link);
// The records of a file by index; what follows a damaged record is left out.
[[nodiscard]] std::unordered_map<std::uint32_t, PauseLongFields> ReadPauseLongFields(std::string_view file);
// Gives the link decoded from the queue file its whole fields, where they belong to it.
void RestorePauseLongFields(LinkRecord& link, const PauseLongFields& fields);

} // namespace fotorake
