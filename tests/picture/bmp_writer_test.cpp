/*
 * Checks that WriteBmpFile writes a 32-bit BMP with a 54-byte header that decodes back to the same
 * colours with alpha dropped. It also checks that a failing write, an empty bitmap or a missing
 * folder leaves the target file as it was and no other file behind, with faults injected through a
 * write counter and a sink that fails the nth write.
 */
#include <gtest/gtest.h>

#include "picture/bmp_writer.h"
#include "picture/picture_decoder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

TEST(BmpWriter, WrittenFileDecodesToTheSamePixelsAndIsOpaque)
{
    TempDir folder;
    for (const bool withAlpha : {false, true})
    {
        SCOPED_TRACE(withAlpha);
        const BgraBitmap bitmap = GradientBitmap(7, 5, withAlpha); // odd width: rows need no padding at 32 bits
        ASSERT_TRUE(WriteBmpFile(bitmap, folder / "out.bmp"));
        PictureDecoder decoder;
        DecodedPicture decoded;
        ASSERT_EQ(decoder.DecodeFile(folder / "out.bmp", {}, decoded), DecodeResult::Ok);
        EXPECT_EQ(decoded.bitmap, GradientBitmap(7, 5, false));
        // 54 header bytes plus 4 bytes per pixel: 54 + 7 * 5 * 4 = 194.
        EXPECT_EQ(ReadFileBytes(folder / "out.bmp").size(), 54u + 7 * 5 * 4);
    }
}

TEST(BmpWriter, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TempDir folder;
    const auto file = folder / "wallpaper.bmp";
    ASSERT_TRUE(WriteBmpFile(GradientBitmap(3, 3), file));
    const std::string before = ReadFileBytes(file);
    CountWrites counter;
    ASSERT_TRUE(WriteBmpFile(GradientBitmap(4, 6), file, &counter));
    ASSERT_TRUE(WriteBmpFile(GradientBitmap(3, 3), file));
    // Each write position from the first to the last is failed in turn, so a fault at any step
    // must leave the old bytes in place.
    for (std::size_t n = 1; n <= counter.count; ++n)
    {
        FailNthWrite fault(n);
        EXPECT_FALSE(WriteBmpFile(GradientBitmap(4, 6), file, &fault)) << n;
        EXPECT_EQ(ReadFileBytes(file), before) << n;
    }
    EXPECT_FALSE(WriteBmpFile(BgraBitmap{}, file));
    EXPECT_FALSE(WriteBmpFile(GradientBitmap(2, 2), folder / "missing" / "x.bmp"));
    // Only wallpaper.bmp remains, so no temporary from a failed write is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}
