#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fotorake
{

// Decoding refuses pictures above 100 megapixels: their pixels alone would take 400 MB or more.
inline constexpr std::uint64_t kMaxPicturePixels = 100'000'000;

// A 32-bit picture: rows top to bottom, each pixel blue, green, red and a fourth byte (alpha, 255 when
// the picture has none). Rows are packed: the stride is width * 4.
class BgraBitmap
{
public:
    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    [[nodiscard]] bool Empty() const { return width_ == 0 || height_ == 0; }
    [[nodiscard]] std::size_t Stride() const { return static_cast<std::size_t>(width_) * 4; }

    // Sets the size; the pixels are left as they are (a reused bitmap keeps its memory). Throws
    // std::bad_alloc like any container; the decoders' entry point turns that into a result.
    void Reset(int width, int height);
    void Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);

    [[nodiscard]] std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }
    [[nodiscard]] const std::uint8_t* Row(int y) const
    {
        return pixels_.data() + static_cast<std::size_t>(y) * Stride();
    }
    [[nodiscard]] std::uint8_t* Pixel(int x, int y) { return Row(y) + static_cast<std::size_t>(x) * 4; }
    [[nodiscard]] const std::uint8_t* Pixel(int x, int y) const { return Row(y) + static_cast<std::size_t>(x) * 4; }
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return pixels_; }

    friend bool operator==(const BgraBitmap&, const BgraBitmap&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Writes one pixel in the bitmap's byte order.
inline void PutBgra(std::uint8_t* pixel, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                    std::uint8_t alpha = 255)
{
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
    pixel[3] = alpha;
}

} // namespace fotorake
