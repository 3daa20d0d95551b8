#include "picture/perceptual_hash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

namespace
{
// The picture is reduced to 32 x 32 grey samples: small enough that noise and compression artefacts
// average out, large enough that the low frequencies are well resolved.
constexpr int kSide = 32;
// Frequencies 0..10 along each axis hold the 64 lowest ones after the constant term.
constexpr int kFrequencies = 11;
constexpr int kBits = 64;
// Far below any real coefficient: a grey step of one level over one sample already gives about 0.1.
constexpr double kRoundingTolerance = 1e-6;

using Samples = std::array<std::array<double, kSide>, kSide>;

double Grey(const std::uint8_t* pixel)
{
    return 0.114 * pixel[0] + 0.587 * pixel[1] + 0.299 * pixel[2];
}

// Weights that spread `length` source pixels over kSide cells by area, so every source pixel counts once
// whether the picture is larger or smaller than the grid.
struct CellSpan
{
    int first = 0;
    int last = 0; // exclusive
    double start = 0;
    double end = 0;
};

CellSpan SpanOf(int cell, int length)
{
    const double scale = static_cast<double>(length) / kSide;
    CellSpan span;
    span.start = cell * scale;
    span.end = (cell + 1) * scale;
    span.first = static_cast<int>(std::floor(span.start));
    span.last = std::min(length, static_cast<int>(std::ceil(span.end)));
    return span;
}

double Overlap(const CellSpan& span, int pixel)
{
    return std::min<double>(span.end, pixel + 1) - std::max<double>(span.start, pixel);
}

Samples GreyGrid(const BgraBitmap& bitmap)
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    std::array<CellSpan, kSide> columns{};
    for (int cell = 0; cell < kSide; ++cell)
        columns[static_cast<std::size_t>(cell)] = SpanOf(cell, width);
    Samples grid{};
    for (int row = 0; row < kSide; ++row)
    {
        const CellSpan rows = SpanOf(row, height);
        for (int y = rows.first; y < rows.last; ++y)
        {
            const double rowWeight = Overlap(rows, y);
            for (int cell = 0; cell < kSide; ++cell)
            {
                const CellSpan& span = columns[static_cast<std::size_t>(cell)];
                double sum = 0;
                for (int x = span.first; x < span.last; ++x)
                    sum += Overlap(span, x) * Grey(bitmap.Pixel(x, y));
                grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(cell)] += rowWeight * sum;
            }
        }
        const double area = (rows.end - rows.start) * (static_cast<double>(width) / kSide);
        for (double& sample : grid[static_cast<std::size_t>(row)])
            sample /= area;
    }
    return grid;
}

using CosineTable = std::array<std::array<double, kSide>, kFrequencies>;

const CosineTable& Cosines()
{
    static const CosineTable table = []
    {
        CosineTable cosines{};
        for (int frequency = 0; frequency < kFrequencies; ++frequency)
        {
            for (int x = 0; x < kSide; ++x)
                cosines[static_cast<std::size_t>(frequency)][static_cast<std::size_t>(x)] =
                    std::cos((2 * x + 1) * frequency * std::numbers::pi / (2 * kSide));
        }
        return cosines;
    }();
    return table;
}

// The 64 frequency pairs used, lowest first by the sum of the two frequencies: the constant term says
// only how bright the picture is, so it is left out.
const std::array<std::pair<int, int>, kBits>& HashedFrequencies()
{
    static const auto pairs = []
    {
        std::array<std::pair<int, int>, kBits> chosen{};
        std::size_t count = 0;
        for (int sum = 1; count < chosen.size(); ++sum)
        {
            for (int u = 0; u <= sum && count < chosen.size(); ++u)
            {
                if (u < kFrequencies && sum - u < kFrequencies)
                    chosen[count++] = {u, sum - u};
            }
        }
        return chosen;
    }();
    return pairs;
}
} // namespace

std::uint64_t PerceptualHash(const BgraBitmap& bitmap)
{
    if (bitmap.Empty())
        return 0;
    const Samples grid = GreyGrid(bitmap);
    const CosineTable& cosines = Cosines();
    // Rows first: the horizontal frequencies of every row, then the vertical ones of those.
    std::array<std::array<double, kFrequencies>, kSide> rowFrequencies{};
    for (std::size_t y = 0; y < kSide; ++y)
    {
        for (std::size_t u = 0; u < kFrequencies; ++u)
        {
            double sum = 0;
            for (std::size_t x = 0; x < kSide; ++x)
                sum += cosines[u][x] * grid[y][x];
            rowFrequencies[y][u] = sum;
        }
    }
    std::array<double, kBits> coefficients{};
    const auto& pairs = HashedFrequencies();
    for (std::size_t bit = 0; bit < kBits; ++bit)
    {
        const auto [u, v] = pairs[bit];
        double sum = 0;
        for (std::size_t y = 0; y < kSide; ++y)
            sum += cosines[static_cast<std::size_t>(v)][y] * rowFrequencies[y][static_cast<std::size_t>(u)];
        coefficients[bit] = sum;
    }
    std::array<double, kBits> sorted = coefficients;
    std::nth_element(sorted.begin(), sorted.begin() + kBits / 2, sorted.end());
    const double median = sorted[kBits / 2];
    std::uint64_t hash = 0;
    for (std::size_t bit = 0; bit < kBits; ++bit)
    {
        // Rounding leaves traces of a frequency a picture does not have; they must not decide a bit.
        if (coefficients[bit] - median > kRoundingTolerance)
            hash |= std::uint64_t{1} << bit;
    }
    return hash;
}

} // namespace fotorake
