/*
 * Passes CBase64::Encode straight to the platform Base64Encode.
 */
#include "picture/base64.h"

#include "platform/base64.h"

std::string CBase64::Encode(const void* data, std::size_t size) const
{
    return Base64Encode(data, size);
}
