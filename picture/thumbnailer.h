#pragma once

#include <filesystem>
#include <string_view>

#include "picture/picture_decoder.h"
#include "picture/thumbnail_bitmap.h"

// Makes thumbnails. One object is used by one thread at a time and reused for every picture; the
// thumbnail returned is overwritten by the next call.
class Thumbnailer
{
public:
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

    PictureDecoder decoder_;
    DecodedPicture decoded_;
    ThumbnailBitmap thumb_;
    DecodeResult lastResult_ = DecodeResult::Ok;
};
