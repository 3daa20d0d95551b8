/*
 * Turns a picture file or one of the program's badges into a thumbnail held in the object's own
 * thumb_. Both entry points clear the previous thumbnail's size and names, decode into decoded_
 * through the confined decoder with the current maxWidth and maxHeight, and record the outcome in
 * lastResult_. On success they hand over to Shrink, which sizes the result with ThumbnailSize and
 * fills thumb_. A returned pointer is to thumb_, so the next call reuses what it points to.
 */
#include "picture/thumbnailer.h"

#include <new>

#include "picture/box_filter.h"
#include "picture/thumb_resources.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

ThumbnailBitmap* Thumbnailer::MakeThumbnail(const std::filesystem::path& pictureFile, std::string_view displayName)
{
    // Cleared before decoding so that a failed call does not leave the previous picture's size and
    // names in thumb_.
    thumb_.fullWidth = thumb_.fullHeight = 0;
    thumb_.pictureFile.clear();
    thumb_.displayName.clear();
    lastResult_ = decoder_.DecodeFile(pictureFile, {maxWidth, maxHeight, kMaxPicturePixels}, decoded_);
    if (lastResult_ != DecodeResult::Ok)
        return nullptr;
    return Shrink(pictureFile.string(), displayName);
}

ThumbnailBitmap* Thumbnailer::MakeThumbnailFromResource(int resourceId)
{
    thumb_.fullWidth = thumb_.fullHeight = 0;
    thumb_.pictureFile.clear();
    thumb_.displayName.clear();
    const auto resource = ThumbResource(resourceId);
    if (resource.empty())
    {
        lastResult_ = DecodeResult::Unreadable;
        return nullptr;
    }
    lastResult_ = decoder_.DecodeMemory(resource, {maxWidth, maxHeight, kMaxPicturePixels}, decoded_);
    if (lastResult_ != DecodeResult::Ok)
        return nullptr;
    // A badge has no file and no display name, so both stay empty.
    return Shrink({}, {});
}

ThumbnailBitmap* Thumbnailer::Shrink(std::string pictureFile, std::string_view displayName)
{
    try
    {
        const PictureSize size = ThumbnailSize(decoded_.fullWidth, decoded_.fullHeight, maxWidth, maxHeight);
        // The decoder may have delivered a reduced bitmap already; the box filter takes it the rest of
        // the way. Pictures within the limits are copied as they are: they are never enlarged.
        if (size.width == decoded_.bitmap.Width() && size.height == decoded_.bitmap.Height())
            thumb_.bitmap = decoded_.bitmap;
        else
            BoxResize(decoded_.bitmap, size.width, size.height, thumb_.bitmap);
        thumb_.fullWidth = decoded_.fullWidth;
        thumb_.fullHeight = decoded_.fullHeight;
        thumb_.pictureFile = std::move(pictureFile);
        thumb_.displayName = displayName;
    }
    catch (const std::bad_alloc&)
    {
        // Allocation failure while copying or resizing is reported through lastResult_ like a
        // decoding failure.
        lastResult_ = DecodeResult::OutOfMemory;
        return nullptr;
    }
    return &thumb_;
}

} // namespace fotorake
