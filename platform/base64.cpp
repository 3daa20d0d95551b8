#include "platform/base64.h"

#include <openssl/evp.h>

namespace fotorake
{

std::string Base64Encode(const void* data, std::size_t size)
{
    std::string out;
    // EVP_EncodeBlock writes four characters per started group of three bytes and a terminating NUL.
    constexpr std::size_t kBlock = 3 * 1024;
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned char encoded[4 * kBlock / 3 + 1];
    while (size > 0)
    {
        const std::size_t take = size < kBlock ? size : kBlock;
        const int written = EVP_EncodeBlock(encoded, bytes, static_cast<int>(take));
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
        bytes += take;
        size -= take;
    }
    return out;
}

} // namespace fotorake
