#include "picture/box_filter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fotorake
{

namespace
{
// For each of `targetSize` cells, the source pixels whose centres lie in it. Worked out in integers:
// centre j + 0.5 lies in [i * s / t, (i + 1) * s / t) when (2j + 1) * t lies in [2 i s, 2 (i + 1) s).
std::vector<BoxSpan> CellSpans(int sourceSize, int targetSize)
{
    std::vector<BoxSpan> spans(static_cast<std::size_t>(std::max(targetSize, 0)));
    const auto s = static_cast<std::int64_t>(sourceSize);
    const auto t = static_cast<std::int64_t>(targetSize);
    auto firstCentreAtOrAfter = [&](std::int64_t i)
    {
        // Smallest j with (2j + 1) t >= 2 i s.
        const std::int64_t numerator = 2 * i * s - t;
        return numerator <= 0 ? std::int64_t{0} : (numerator + 2 * t - 1) / (2 * t);
    };
    for (std::int64_t i = 0; i < t; ++i)
    {
        std::int64_t first = firstCentreAtOrAfter(i);
        std::int64_t end = std::min(firstCentreAtOrAfter(i + 1), s);
        if (first >= end) // enlarging: no centre falls in the cell, take the nearest pixel
        {
            first = std::min((2 * i + 1) * s / (2 * t), s - 1);
            end = first + 1;
        }
        spans[static_cast<std::size_t>(i)] = {static_cast<int>(first), static_cast<int>(end - first)};
    }
    return spans;
}
} // namespace

RowShrinker::RowShrinker(int sourceWidth, int targetWidth) : spans_(CellSpans(sourceWidth, targetWidth)) {}

void RowShrinker::Shrink(const std::uint8_t* in, std::uint8_t* out) const
{
    // Sums are 64-bit: a span may cover a whole row of a very wide picture.
    for (const BoxSpan& span : spans_)
    {
        std::uint64_t sum[4] = {0, 0, 0, 0};
        const std::uint8_t* pixel = in + static_cast<std::size_t>(span.first) * 4;
        for (int k = 0; k < span.count; ++k, pixel += 4)
        {
            sum[0] += pixel[0];
            sum[1] += pixel[1];
            sum[2] += pixel[2];
            sum[3] += pixel[3];
        }
        const auto count = static_cast<std::uint64_t>(span.count);
        for (int c = 0; c < 4; ++c)
            *out++ = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
}

void RowShrinker::ShrinkRgb(const std::uint8_t* in, bool withAlpha, std::uint8_t* out) const
{
    const std::size_t step = withAlpha ? 4 : 3;
    for (const BoxSpan& span : spans_)
    {
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
        std::uint64_t alpha = 0;
        const std::uint8_t* pixel = in + static_cast<std::size_t>(span.first) * step;
        for (int k = 0; k < span.count; ++k, pixel += step)
        {
            red += pixel[0];
            green += pixel[1];
            blue += pixel[2];
            if (withAlpha)
                alpha += pixel[3];
        }
        const auto count = static_cast<std::uint64_t>(span.count);
        *out++ = static_cast<std::uint8_t>((blue + count / 2) / count);
        *out++ = static_cast<std::uint8_t>((green + count / 2) / count);
        *out++ = static_cast<std::uint8_t>((red + count / 2) / count);
        *out++ = withAlpha ? static_cast<std::uint8_t>((alpha + count / 2) / count) : std::uint8_t{255};
    }
}

void BoxResize(const BgraBitmap& source, int width, int height, BgraBitmap& target)
{
    if (source.Empty() || width <= 0 || height <= 0)
    {
        target.Reset(0, 0);
        return;
    }
    const std::vector<BoxSpan> rows = CellSpans(source.Height(), height);

    // Rows first: every source row shrinks to `width` pixels; rows already that narrow are used as they
    // are, the spans being single pixels.
    BgraBitmap shrunk;
    if (source.Width() != width)
    {
        const RowShrinker shrinker(source.Width(), width);
        shrunk.Reset(width, source.Height());
        for (int y = 0; y < source.Height(); ++y)
            shrinker.Shrink(source.Row(y), shrunk.Row(y));
    }
    const BgraBitmap& narrow = source.Width() != width ? shrunk : source;

    // Then columns: runs of rows are summed into one line of totals.
    target.Reset(width, height);
    std::vector<std::uint64_t> sums(narrow.Stride());
    for (int y = 0; y < height; ++y)
    {
        const BoxSpan& span = rows[static_cast<std::size_t>(y)];
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < span.count; ++k)
        {
            const std::uint8_t* in = narrow.Row(span.first + k);
            for (std::size_t i = 0; i < sums.size(); ++i)
                sums[i] += in[i];
        }
        const auto count = static_cast<std::uint64_t>(span.count);
        std::uint8_t* out = target.Row(y);
        for (std::size_t i = 0; i < sums.size(); ++i)
            out[i] = static_cast<std::uint8_t>((sums[i] + count / 2) / count);
    }
}

} // namespace fotorake
