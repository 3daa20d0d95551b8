/*
 * Runs each case of the broken-picture corpus through header analysis, the in-memory decoder and
 * the thumbnailer. The tests check only that every outcome is well formed. Header analysis must
 * give one of its three known verdicts, and decoding must give the case's expected result when one
 * is named. A bitmap must be present exactly when decoding succeeds, and a thumbnail must be
 * absent or fit the 90 by 80 box.
 */
#include <gtest/gtest.h>

#include "picture/image_info.h"
#include "picture/picture_decoder.h"
#include "picture/thumbnailer.h"
#include "tests/picture/broken_pictures.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
TEST(BrokenPictures, NeverCrashNorHangNorTakeUnboundedMemory)
{
    PictureDecoder decoder;
    ImageInfo info;
    for (const auto& broken : BrokenPictures())
    {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(broken.bytes.data()),
                                                  broken.bytes.size());
        // AnalyseHeader reads fileSize from the object, and one ImageInfo serves every case, so
        // the size is set anew each time.
        info.fileSize = static_cast<std::uint32_t>(bytes.size());
        // At most the first 8192 bytes are analysed, however long the case is.
        const int analysis = info.AnalyseHeader("broken", bytes.data(), std::min<std::size_t>(bytes.size(), 8192));
        EXPECT_TRUE(analysis == 0 || analysis == IMG_ERROR || analysis == IMG_EXECUTABLE) << broken.name;

        DecodedPicture decoded;
        const DecodeResult result = decoder.DecodeMemory(bytes, {90, 80}, decoded);
        if (broken.expected)
        {
            EXPECT_EQ(result, *broken.expected) << broken.name;
        }
        // A success must carry pixels and a positive full width. Any failure must leave the bitmap
        // empty.
        if (result == DecodeResult::Ok)
        {
            EXPECT_FALSE(decoded.bitmap.Empty()) << broken.name;
            EXPECT_GT(decoded.fullWidth, 0) << broken.name;
        }
        else
            EXPECT_TRUE(decoded.bitmap.Empty()) << broken.name;
    }
}

TEST(BrokenPictures, ThumbnailsOfBrokenFilesAreEitherRightOrAbsent)
{
    TempDir dir;
    Thumbnailer maker;
    maker.maxWidth = 90;
    maker.maxHeight = 80;
    for (const auto& broken : BrokenPictures())
    {
        // The same path is overwritten for every case.
        WriteFileBytes(dir / "picture", broken.bytes);
        if (const ThumbnailBitmap* thumb = maker.MakeThumbnail(dir / "picture", "picture"))
        {
            EXPECT_LE(thumb->bitmap.Width(), 90) << broken.name;
            EXPECT_LE(thumb->bitmap.Height(), 80) << broken.name;
            EXPECT_GT(thumb->bitmap.Width(), 0) << broken.name;
        }
    }
}
} // namespace
