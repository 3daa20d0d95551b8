#include "picture/picture_decoder.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "picture/byte_view.h"
#include "picture/format_decoders.h"
#include "picture/header_readers.h"
#include "platform/fd_io.h"
#include "platform/file_descriptor.h"

namespace
{
bool StartsWith(std::span<const std::uint8_t> data, std::string_view signature)
{
    return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// Reads the whole file into the buffer, growing it when needed; the number of bytes read, or the reason
// for failing.
DecodeResult ReadWholeFile(const std::filesystem::path& file, std::unique_ptr<std::uint8_t[]>& buffer,
                           std::size_t& capacity, std::size_t& size)
{
    const FileDescriptor opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = opened.Get();
    if (fd < 0)
        return DecodeResult::Unreadable;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return DecodeResult::Unreadable;
    if (static_cast<std::uint64_t>(status.st_size) > PictureDecoder::kMaxFileBytes)
        return DecodeResult::TooLarge;
    const auto wanted = static_cast<std::size_t>(status.st_size);
    if (wanted > capacity || buffer == nullptr)
    {
        // Grown geometrically, so that a run of ever larger files does not allocate for each.
        const std::size_t grown = std::max({wanted, 2 * capacity, std::size_t{1}});
        buffer.reset();
        capacity = 0;
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        capacity = grown;
    }
    // A file that shrank while being read ends early: what is there is decoded.
    const IoResult got = ReadFully(fd, buffer.get(), wanted);
    size = got.bytes;
    return got.end == IoEnd::Failed ? DecodeResult::Unreadable : DecodeResult::Ok;
}
} // namespace

PictureFormat DetectPictureFormat(std::span<const std::uint8_t> data)
{
    if (StartsWith(data, "\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (StartsWith(data, "\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (StartsWith(data, "GIF8"))
        return PictureFormat::Gif;
    if (StartsWith(data, std::string_view("II*\0", 4)) || StartsWith(data, std::string_view("MM\0*", 4)))
        return PictureFormat::Tiff;
    if (StartsWith(data, "BM"))
        return PictureFormat::Bmp;
    if (StartsWith(data, "\xB1\x68\xDE\x3A") || (data.size() >= 128 && data[0] == 0x0A && data[1] <= 5))
        return PictureFormat::Pcx;
    const ByteView view(data);
    if (IsWebp(view))
        return PictureFormat::Webp;
    if (IsAvif(view))
        return PictureFormat::Avif;
    if (IsSvg(view))
        return PictureFormat::Svg;
    return PictureFormat::Unknown;
}

DecodeResult PictureDecoder::DecodeMemory(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                          DecodedPicture& picture)
{
    picture.fullWidth = picture.fullHeight = 0;
    DecodeResult result = DecodeResult::Unsupported;
    try
    {
        switch (DetectPictureFormat(data))
        {
        case PictureFormat::Jpeg:
            result = DecodeJpeg(data, request, picture);
            break;
        case PictureFormat::Png:
            result = DecodePng(data, request, picture);
            break;
        case PictureFormat::Gif:
            result = DecodeGif(data, request, picture);
            break;
        case PictureFormat::Tiff:
            result = DecodeTiff(data, request, picture);
            break;
        case PictureFormat::Bmp:
            result = DecodeBmp(data, request, picture);
            break;
        case PictureFormat::Pcx:
            result = DecodePcx(data, request, picture);
            break;
        case PictureFormat::Webp:
            result = DecodeWebp(data, request, picture);
            break;
        case PictureFormat::Avif:
            result = DecodeAvif(data, request, picture);
            break;
        case PictureFormat::Svg:
            result = DecodeSvg(data, request, picture);
            break;
        case PictureFormat::Unknown:
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        result = DecodeResult::OutOfMemory;
    }
    if (result != DecodeResult::Ok)
    {
        picture.bitmap.Reset(0, 0);
        picture.fullWidth = picture.fullHeight = 0;
    }
    return result;
}

DecodeResult PictureDecoder::DecodeFile(const std::filesystem::path& file, const DecodeRequest& request,
                                        DecodedPicture& picture)
{
    DecodeResult read = DecodeResult::Unreadable;
    std::size_t size = 0;
    try
    {
        read = ReadWholeFile(file, fileBuffer_, fileCapacity_, size);
    }
    catch (const std::bad_alloc&)
    {
        read = DecodeResult::OutOfMemory;
    }
    if (read != DecodeResult::Ok)
    {
        picture.bitmap.Reset(0, 0);
        picture.fullWidth = picture.fullHeight = 0;
        return read;
    }
    const DecodeResult result = DecodeMemory({fileBuffer_.get(), size}, request, picture);
    // Small files reuse the buffer; a huge one is not kept alive between pictures.
    constexpr std::size_t kKeptBufferBytes = 64 << 20;
    if (fileCapacity_ > kKeptBufferBytes)
    {
        fileBuffer_.reset();
        fileCapacity_ = 0;
    }
    return result;
}
