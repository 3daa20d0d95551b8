/*
 * Computes MD5 digests through OpenSSL's EVP interface, one digest context per builder, fed in
 * pieces by Add and closed by Finish; Md5 wraps a single builder for one string.
 */
#include "platform/md5.h"

#include <stdexcept>

#include <openssl/evp.h>

namespace fotorake
{

Md5Builder::Md5Builder() : context_(EVP_MD_CTX_new())
{
    // A failed allocation or failed init both surface as bad_alloc, so no builder exists without a
    // ready context.
    if (context_ == nullptr || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_md5(), nullptr) != 1)
        throw std::bad_alloc();
}

Md5Builder::~Md5Builder()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

void Md5Builder::Add(const void* data, std::size_t size)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), data, size);
}

Md5Digest Md5Builder::Finish()
{
    Md5Digest digest{};
    unsigned int length = 0;
    // The context is finalized and not reinitialized, so each builder yields one digest.
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest.data(), &length);
    return digest;
}

Md5Digest Md5(std::string_view bytes)
{
    Md5Builder builder;
    builder.Add(bytes);
    return builder.Finish();
}

} // namespace fotorake
