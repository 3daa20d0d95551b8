#include <algorithm>

#include <gtest/gtest.h>

#include "picture/box_filter.h"
#include "picture/perceptual_hash.h"
#include "picture/picture_decoder.h"
#include "tests/support/look_alike_pictures.h"

using namespace fotorake;

namespace
{
// Hashes are taken from thumbnails, so each picture is shrunk to thumbnail size first, as a download does.
std::uint64_t ThumbnailHash(const BgraBitmap& picture)
{
    const double scale = std::min(90.0 / picture.Width(), 80.0 / picture.Height());
    BgraBitmap thumbnail;
    BoxResize(picture, std::max(1, static_cast<int>(picture.Width() * scale)),
              std::max(1, static_cast<int>(picture.Height() * scale)), thumbnail);
    return PerceptualHash(thumbnail);
}

BgraBitmap Decoded(const std::string& jpeg)
{
    PictureDecoder decoder;
    DecodedPicture decoded;
    const std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.end());
    EXPECT_EQ(decoder.DecodeMemory(bytes, {}, decoded), DecodeResult::Ok);
    return decoded.bitmap;
}

TEST(PerceptualHash, AlteredCopiesStayNearTheirOriginalAndUnrelatedPicturesStayFar)
{
    constexpr int kNear = 10;
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        const BgraBitmap original = PhotoLikeBitmap(480, 360, seed);
        const std::uint64_t hash = ThumbnailHash(original);
        EXPECT_LE(HashDistance(hash, ThumbnailHash(ScaledTo(original, 50))), kNear);
        EXPECT_LE(HashDistance(hash, ThumbnailHash(ScaledTo(original, 25))), kNear);
        EXPECT_LE(HashDistance(hash, ThumbnailHash(Decoded(JpegAtQuality(original, 60)))), kNear);
        EXPECT_LE(HashDistance(hash, ThumbnailHash(CroppedBy(original, 5))), kNear);
        const std::uint64_t other = ThumbnailHash(PhotoLikeBitmap(480, 360, seed + 100));
        EXPECT_GT(HashDistance(hash, other), kNear);
    }
}

TEST(PerceptualHash, HalfTheBitsAreSetForAnyPictureWithDetail)
{
    // The median splits the 64 coefficients: 31 above it (the one at the median is not above).
    EXPECT_EQ(std::popcount(PerceptualHash(PhotoLikeBitmap(90, 60, 3))), 31);
}

TEST(PerceptualHash, DegeneratePicturesGiveAHashWithoutFault)
{
    BgraBitmap flat;
    flat.Reset(40, 30);
    flat.Fill(120, 130, 140, 255);
    // A flat picture has no frequency above the constant: no coefficient is above the median.
    EXPECT_EQ(PerceptualHash(flat), 0u);
    EXPECT_EQ(PerceptualHash(BgraBitmap{}), 0u);
    // Pictures smaller than the 32 x 32 grid, in either direction, hash like their enlargement by copying
    // each pixel 32 times each way.
    for (const auto& [width, height] : {std::pair{1, 1}, {1, 200}, {300, 2}, {7, 5}})
    {
        SCOPED_TRACE(width);
        const BgraBitmap small = PhotoLikeBitmap(width, height, 9);
        BgraBitmap large;
        large.Reset(width * 32, height * 32);
        for (int y = 0; y < large.Height(); ++y)
        {
            for (int x = 0; x < large.Width(); ++x)
                std::copy_n(small.Pixel(x / 32, y / 32), 4, large.Pixel(x, y));
        }
        EXPECT_EQ(PerceptualHash(small), PerceptualHash(large));
    }
}

TEST(HashDistance, CountsDifferingBits)
{
    EXPECT_EQ(HashDistance(0, 0), 0);
    EXPECT_EQ(HashDistance(0, ~std::uint64_t{0}), 64);
    EXPECT_EQ(HashDistance(0b1011, 0b0110), 3);
}
} // namespace
