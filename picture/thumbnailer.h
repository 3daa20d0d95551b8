#pragma once

#include <filesystem>
#include <string_view>

#include "picture/confined_decoder.h"
#include "picture/thumbnail_bitmap.h"

namespace fotorake
{

// Makes thumbnails; the pictures are decoded in fotorake-decoder, their thumbnails shrunk here. One object is used by
// one thread at a time and reused for every picture; the thumbnail returned is overwritten by the next call.
class Thumbnailer
{
public:
    // Decodes in the helpers of `decoders`, or in one helper of its own when none is given.
    explicit Thumbnailer(DecoderPool* decoders = nullptr) : decoder_(decoders) {}
    virtual ~Thumbnailer() = default;

    // The thumbnail of a picture file, or nullptr when the kit cannot decode it (a movie, a broken
    // or too large picture).
    [[nodiscard]] ThumbnailBitmap* MakeThumbnail(const std::filesystem::path& pictureFile,
                                                 std::string_view displayName);
    // The thumbnail of one of the program's placeholder badges; nullptr for an unknown identifier.
    [[nodiscard]] ThumbnailBitmap* MakeThumbnailFromResource(int resourceId);

    // The result of the last decoding, for callers that report why there is no thumbnail.
    [[nodiscard]] DecodeResult LastResult() const { return lastResult_; }

    int maxHeight = 90;
    int maxWidth = 90;

private:
    ThumbnailBitmap* Shrink(std::string pictureFile, std::string_view displayName);

    ConfinedDecoder decoder_;
    DecodedPicture decoded_;
    ThumbnailBitmap thumb_;
    DecodeResult lastResult_ = DecodeResult::Ok;
};

} // namespace fotorake
