/*
 * Packs and unpacks the protocol's three fixed-size frames: a four-byte magic, then 32-bit
 * little-endian fields at fixed offsets. The encoders write whatever they are given; the decoders
 * check size, magic, kind, sizes and limits and return nullopt when any check fails, so a frame
 * that breaks the layout is refused before its numbers are used.
 */
#include "picture/decoder_protocol.h"

#include <cstring>

#include "picture/picture_decoder.h"
#include "platform/little_endian.h"

namespace fotorake
{

namespace
{
constexpr char kHelloMagic[] = "FRH1";
constexpr char kRequestMagic[] = "FRD1";
constexpr char kAnswerMagic[] = "FRA1";

bool HasMagic(std::span<const char> bytes, const char* magic)
{
    // Compares just the four magic bytes; each caller checks the frame's size first, so they are
    // there.
    return std::memcmp(bytes.data(), magic, 4) == 0;
}

int Dimension(std::span<const char> bytes, std::size_t offset)
{
    const std::uint32_t value = GetLe32(bytes, offset);
    // Values above INT_MAX become -1 so that one sign test refuses them; 0x80000000 gives -1,
    // 0x7FFFFFFF stays.
    return value > 0x7FFFFFFF ? -1 : static_cast<int>(value);
}
} // namespace

std::array<char, kDecoderHelloSize> EncodeDecoderHello(std::uint32_t flags)
{
    std::array<char, kDecoderHelloSize> bytes{};
    std::memcpy(bytes.data(), kHelloMagic, 4);
    // The version at offset 4 and the flags at 8 fill the twelve bytes.
    PutLe32(bytes, 4, kDecoderProtocolVersion);
    PutLe32(bytes, 8, flags);
    return bytes;
}

std::optional<std::uint32_t> DecodeDecoderHello(std::span<const char> bytes)
{
    if (bytes.size() != kDecoderHelloSize || !HasMagic(bytes, kHelloMagic) ||
        GetLe32(bytes, 4) != kDecoderProtocolVersion)
        return std::nullopt;
    return GetLe32(bytes, 8);
}

std::array<char, kDecoderRequestSize> EncodeDecoderRequest(const DecoderRequest& request)
{
    std::array<char, kDecoderRequestSize> bytes{};
    std::memcpy(bytes.data(), kRequestMagic, 4);
    PutLe32(bytes, 4, static_cast<std::uint32_t>(request.kind));
    PutLe32(bytes, 8, static_cast<std::uint32_t>(request.decode.fitWidth));
    PutLe32(bytes, 12, static_cast<std::uint32_t>(request.decode.fitHeight));
    // The 64-bit limit is split into a low half at 16 and a high half at 20; a limit of
    // 0x100000002 writes 2, then 1.
    PutLe32(bytes, 16, static_cast<std::uint32_t>(request.decode.maxPixels));
    PutLe32(bytes, 20, static_cast<std::uint32_t>(request.decode.maxPixels >> 32));
    PutLe32(bytes, 24, static_cast<std::uint32_t>(request.dataLength));
    return bytes;
}

std::optional<DecoderRequest> DecodeDecoderRequest(std::span<const char> bytes)
{
    if (bytes.size() != kDecoderRequestSize || !HasMagic(bytes, kRequestMagic))
        return std::nullopt;
    DecoderRequest request;
    const std::uint32_t kind = GetLe32(bytes, 4);
    // Only kinds 1 to 3, the three request kinds, are accepted.
    if (kind < 1 || kind > 3)
        return std::nullopt;
    request.kind = static_cast<DecoderRequestKind>(kind);
    request.decode.fitWidth = Dimension(bytes, 8);
    request.decode.fitHeight = Dimension(bytes, 12);
    // The two halves are joined back into the 64-bit limit.
    request.decode.maxPixels = GetLe32(bytes, 16) | (std::uint64_t{GetLe32(bytes, 20)} << 32);
    request.dataLength = GetLe32(bytes, 24);
    // NextFrame works on the animation already open, so it must announce no data.
    const bool opensPicture = request.kind != DecoderRequestKind::NextFrame;
    // A negative fit side means Dimension found a value above INT_MAX.
    if (request.decode.fitWidth < 0 || request.decode.fitHeight < 0 || request.decode.maxPixels > kMaxPicturePixels ||
        request.dataLength > PictureDecoder::kMaxFileBytes || (!opensPicture && request.dataLength != 0))
        return std::nullopt;
    return request;
}

std::array<char, kDecoderAnswerHeaderSize> EncodeDecoderAnswer(const DecoderAnswerHeader& answer)
{
    std::array<char, kDecoderAnswerHeaderSize> bytes{};
    std::memcpy(bytes.data(), kAnswerMagic, 4);
    // Eight fields go at offsets 4 to 32 (4 + 4 * 7), ending at 36, the header's size.
    const int fields[] = {static_cast<int>(answer.result),
                          answer.fullWidth,
                          answer.fullHeight,
                          answer.width,
                          answer.height,
                          answer.first,
                          answer.second,
                          answer.sharedPixels ? 1 : 0};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        PutLe32(bytes, 4 + 4 * i, static_cast<std::uint32_t>(fields[i]));
    return bytes;
}

std::optional<DecoderAnswerHeader> DecodeDecoderAnswer(std::span<const char> bytes, std::uint64_t maxPixels)
{
    if (bytes.size() != kDecoderAnswerHeaderSize || !HasMagic(bytes, kAnswerMagic))
        return std::nullopt;
    DecoderAnswerHeader answer;
    const std::uint32_t result = GetLe32(bytes, 4);
    // The helper reports what a decoder found; that it died is only ever concluded here.
    if (result > static_cast<std::uint32_t>(DecodeResult::Unreadable))
        return std::nullopt;
    // This relies on the enum's order: every value up to Unreadable is accepted, and HelperDied,
    // listed after it, is not.
    answer.result = static_cast<DecodeResult>(result);
    answer.fullWidth = Dimension(bytes, 8);
    answer.fullHeight = Dimension(bytes, 12);
    answer.width = Dimension(bytes, 16);
    answer.height = Dimension(bytes, 20);
    answer.first = static_cast<int>(GetLe32(bytes, 24));
    answer.second = static_cast<int>(GetLe32(bytes, 28));
    // The carrier is kept raw so that values above 1 can be refused below instead of being read as
    // false.
    const std::uint32_t carrier = GetLe32(bytes, 32);
    answer.sharedPixels = carrier == 1;
    if (answer.fullWidth < 0 || answer.fullHeight < 0 || answer.width < 0 || answer.height < 0)
        return std::nullopt;
    // The product is taken in 64 bits, so two sides up to INT_MAX cannot overflow it.
    const auto pixels = static_cast<std::uint64_t>(answer.width) * static_cast<std::uint64_t>(answer.height);
    // With a limit of 1000, a 40 by 30 bitmap (1200) is refused; a failed result must bring no
    // pixels, and shared memory must carry some.
    if (pixels > maxPixels || (answer.result != DecodeResult::Ok && pixels != 0) || carrier > 1 ||
        (answer.sharedPixels && pixels == 0))
        return std::nullopt;
    return answer;
}

} // namespace fotorake
