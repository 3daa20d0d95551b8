#pragma once

#include "platform/link_record.h"
#include "platform/md5.h"

namespace fotorake
{

// The identity of a link in the link store: the MD5 of its URL immediately followed by its form data,
// so that the same URL with other form data is another link.
[[nodiscard]] Md5Digest LinkDigest(const LinkRecord& link);

} // namespace fotorake
