#pragma once

#include <cstddef>
#include <string>

// Standard Base64 text (RFC 4648 alphabet, "=" padding) of a byte string, as picture store names use it.
class CBase64
{
public:
    [[nodiscard]] std::string Encode(const void* data, std::size_t size) const;
};
