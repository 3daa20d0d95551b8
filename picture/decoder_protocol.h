#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "picture/decoded_picture.h"

namespace fotorake
{

// The frames that fotorake-decoder and its clients exchange over the helper's standard input and output.
// Numbers are 32-bit little-endian.
//   hello   helper -> client, once when ready: "FRH1", protocol version, confinement flags
//   request client -> helper, one at a time: "FRD1", kind, fit width, fit height, pixel limit (low and
//           high half), data length, then the picture's bytes (none but for the kinds that open a picture)
//   answer  helper -> client, one per request: "FRA1", result, full width, full height, bitmap width,
//           bitmap height, two numbers of the kind (see below), the pixels' carrier, then the bitmap's
//           pixels, width * height * 4 bytes in BgraBitmap's order. Carried in shared memory, the pixels are
//           a sealed memory file passed with the answer's frame (SCM_RIGHTS) instead of following it.

inline constexpr std::uint32_t kDecoderProtocolVersion = 2;
inline constexpr std::size_t kDecoderHelloSize = 12;
inline constexpr std::size_t kDecoderRequestSize = 28;
inline constexpr std::size_t kDecoderAnswerHeaderSize = 36;
// Bitmaps of this size or more (a full picture; never a thumbnail) go in shared memory: below it, the
// memory file's set-up costs more than the bytes take through the socket.
inline constexpr std::size_t kDecoderSharedPixelBytes = std::size_t{1} << 20;

enum DecoderFlag : std::uint32_t
{
    kDecoderUnfiltered = 1, // the kernel has no seccomp: the helper runs without its system-call filter
};

enum class DecoderRequestKind : std::uint32_t
{
    Still = 1,         // decode the picture (or its first frame); answers its bitmap
    OpenAnimation = 2, // keep the picture as an animation; answers its canvas size, frame count, loop count
    NextFrame = 3,     // compose the open animation's next frame; answers the canvas, frame index, duration
};

struct DecoderRequest
{
    DecoderRequestKind kind = DecoderRequestKind::Still;
    DecodeRequest decode;
    std::uint64_t dataLength = 0;
};

struct DecoderAnswerHeader
{
    DecodeResult result = DecodeResult::Ok;
    int fullWidth = 0;
    int fullHeight = 0;
    int width = 0; // of the pixels that follow
    int height = 0;
    // OpenAnimation: frame count and loop count; NextFrame: frame index and duration in milliseconds.
    int first = 0;
    int second = 0;
    bool sharedPixels = false; // the pixels are in the memory file passed with the answer

    [[nodiscard]] std::size_t PixelBytes() const
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

[[nodiscard]] std::array<char, kDecoderHelloSize> EncodeDecoderHello(std::uint32_t flags);
// The flags, or nullopt for anything but a hello of this version.
[[nodiscard]] std::optional<std::uint32_t> DecodeDecoderHello(std::span<const char> bytes);

[[nodiscard]] std::array<char, kDecoderRequestSize> EncodeDecoderRequest(const DecoderRequest& request);
// Nullopt for a frame that is not a request, names no kind, or announces more data than a picture may have.
[[nodiscard]] std::optional<DecoderRequest> DecodeDecoderRequest(std::span<const char> bytes);

[[nodiscard]] std::array<char, kDecoderAnswerHeaderSize> EncodeDecoderAnswer(const DecoderAnswerHeader& answer);
// Nullopt for a frame that is not an answer, whose sizes break the pixel limit or each other, or that
// names shared memory for no pixels.
[[nodiscard]] std::optional<DecoderAnswerHeader> DecodeDecoderAnswer(std::span<const char> bytes,
                                                                     std::uint64_t maxPixels);

} // namespace fotorake
