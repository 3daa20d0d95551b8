#include "engine/link_digest.h"

Md5Digest LinkDigest(const _LinkInfo& link)
{
    Md5Builder digest;
    digest.Add(link.url);
    digest.Add(link.postData);
    return digest.Finish();
}
