/*
 * Reads and writes the file of stored-address digests laid out in the header. The reader checks
 * the magic, then the count against the file's size, then the strict order, before the digests are
 * kept. Every way the file can fail comes back as Damaged with a sentence for the user rather than
 * as an error. The writer builds the same 16-byte header and passes header and digests to a
 * durable file, which replaces the earlier file only when committed.
 */
#include "engine/harvested_address_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/durable_file.h"
#include "platform/fd_io.h"
#include "platform/file_descriptor.h"
#include "platform/little_endian.h"
#include "platform/own_file.h"

namespace fotorake
{

namespace
{
constexpr std::string_view kMagic{"FRH0100\0", 8};
constexpr std::size_t kCountOffset = 8;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kDigestSize = sizeof(Md5Digest);

HarvestedAddressRead Damaged(std::string problem)
{
    HarvestedAddressRead read;
    read.status = HarvestedAddressRead::Status::Damaged;
    read.problem = std::move(problem);
    return read;
}

std::string Reason(int number)
{
    return std::error_code(number, std::generic_category()).message();
}
} // namespace

HarvestedAddressRead ReadHarvestedAddressFile(const std::filesystem::path& file)
{
    const OwnFileOpen opened = OpenOwnFile(file);
    if (opened.status == OwnFileOpen::Status::Missing)
        return HarvestedAddressRead{};
    if (opened.status == OwnFileOpen::Status::Refused)
        return Damaged(opened.problem);
    const FileDescriptor& fd = opened.fd;
    const std::uint64_t size = opened.size;

    std::array<char, kHeaderSize> header{};
    const IoResult headerRead = ReadFully(fd.Get(), header.data(), header.size());
    if (headerRead.end == IoEnd::Failed)
        return Damaged("it cannot be read: " + Reason(errno));
    // The magic is compared only when at least 8 bytes came, so a file shorter than that is
    // reported as cut short rather than as another kind.
    if (headerRead.bytes >= kMagic.size() && std::string_view(header.data(), kMagic.size()) != kMagic)
        return Damaged("it is not a list of picture addresses");
    if (!headerRead.Complete())
        return Damaged("it is cut short");
    // The count is checked against the file's size before anything is allocated for it.
    const std::uint64_t count = GetLe32(header, kCountOffset);
    // The count is a u32, so 16 times it cannot overflow 64 bits; a count of 3 needs a file of
    // exactly 16 + 48 = 64 bytes.
    const std::uint64_t expected = kHeaderSize + count * kDigestSize;
    if (size < expected)
        return Damaged("it is cut short: " + std::to_string((size - kHeaderSize) / kDigestSize) + " of " +
                       std::to_string(count) + " addresses");
    if (size > expected)
        return Damaged("it is longer than its " + std::to_string(count) + " addresses");

    HarvestedAddressRead read;
    try
    {
        read.digests.resize(count);
    }
    catch (const std::bad_alloc&)
    {
        return Damaged("it is too large for the memory");
    }
    const IoResult digestsRead = ReadFully(fd.Get(), read.digests.data(), count * kDigestSize);
    if (digestsRead.end == IoEnd::Failed)
        return Damaged("it cannot be read: " + Reason(errno));
    if (!digestsRead.Complete())
        return Damaged("it is cut short");
    // A lookup is a binary search: an order other than the written one would hide addresses.
    if (std::adjacent_find(read.digests.begin(), read.digests.end(), std::greater_equal<>()) != read.digests.end())
        return Damaged("its addresses are out of order");
    read.status = HarvestedAddressRead::Status::Read;
    return read;
}

bool WriteHarvestedAddressFile(const std::filesystem::path& file, std::span<const Md5Digest> digests,
                               WriteFaults* faults, std::error_code& error)
{
    if (digests.size() > UINT32_MAX)
    {
        error = std::make_error_code(std::errc::value_too_large);
        return false;
    }
    std::array<char, kHeaderSize> header{};
    std::copy(kMagic.begin(), kMagic.end(), header.begin());
    PutLe32(header, kCountOffset, static_cast<std::uint32_t>(digests.size()));
    // Cleared so that a failure which sets no errno is reported as io_error rather than with a
    // stale value.
    errno = 0;
    DurableFile out(file, 0644, faults);
    // With no digests only the 16-byte header is written.
    const bool written = out.Open() && out.Write(header.data(), header.size()) &&
                         (digests.empty() || out.Write(digests.data(), digests.size_bytes())) && out.Commit();
    if (!written)
        error =
            errno != 0 ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error);
    return written;
}

} // namespace fotorake
