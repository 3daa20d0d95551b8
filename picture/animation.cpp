/*
 * Picks the animation reader for the data by its detected format, gives it a private copy of the
 * bytes and receives the opened frame source through source. An unsupported format leaves source
 * empty. Running out of memory while copying or opening resets source and reports OutOfMemory.
 */
#include "picture/animation.h"

#include <new>
#include <vector>

#include "picture/animation_sources.h"
#include "picture/picture_decoder.h"

namespace fotorake
{

DecodeResult OpenAnimation(std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                           std::unique_ptr<FrameSource>& source)
{
    source.reset();
    try
    {
        // The copy is moved into the reader, so the frames do not depend on the caller's span
        // staying alive.
        std::vector<std::uint8_t> copy(data.begin(), data.end());
        switch (DetectPictureFormat(data))
        {
        case PictureFormat::Gif:
            return OpenGifAnimation(std::move(copy), maxPixels, source);
        case PictureFormat::Webp:
            return OpenWebpAnimation(std::move(copy), maxPixels, source);
        case PictureFormat::Avif:
            return OpenAvifAnimation(std::move(copy), maxPixels, source);
        case PictureFormat::Png:
            return OpenPngAnimation(std::move(copy), maxPixels, source);
        default:
            return DecodeResult::Unsupported;
        }
    }
    catch (const std::bad_alloc&)
    {
        source.reset();
        return DecodeResult::OutOfMemory;
    }
}

} // namespace fotorake
