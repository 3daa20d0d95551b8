#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fotorake
{

using Md5Digest = std::array<std::uint8_t, 16>;

// MD5 (RFC 1321) of a byte string.
[[nodiscard]] Md5Digest Md5(std::string_view bytes);

// Incremental form for digests over several pieces without joining them.
class Md5Builder
{
public:
    Md5Builder();
    ~Md5Builder();
    Md5Builder(const Md5Builder&) = delete;
    Md5Builder& operator=(const Md5Builder&) = delete;

    void Add(const void* data, std::size_t size);
    void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
    [[nodiscard]] Md5Digest Finish();

private:
    void* context_;
};

} // namespace fotorake
