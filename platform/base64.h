#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fotorake
{

// Standard Base64 (RFC 4648 alphabet, "=" padding) of a byte string.
[[nodiscard]] std::string Base64Encode(const void* data, std::size_t size);
[[nodiscard]] inline std::string Base64Encode(std::string_view bytes)
{
    return Base64Encode(bytes.data(), bytes.size());
}

} // namespace fotorake
