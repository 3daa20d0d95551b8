/*
 * URL and form data go into one MD5, in that order.
 */
#include "engine/link_digest.h"

namespace fotorake
{

Md5Digest LinkDigest(const LinkRecord& link)
{
    Md5Builder digest;
    digest.Add(link.url);
    digest.Add(link.postData);
    return digest.Finish();
}

} // namespace fotorake
