// Precision and recall of look grouping per distance, on a set made by the tests' own generators:
// photograph-like originals, their copies (50 % and 25 % scale, quality 60, 5 % crop) and unrelated
// pictures. Each picture's hash is taken from its thumbnail as a download makes it. Prints one row per
// distance; the default distance is the largest row with no unrelated pair grouped.
//   similar_distance_table [ORIGINALS] [UNRELATED]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "library/similar_groups.h"
#include "picture/perceptual_hash.h"
#include "picture/thumbnailer.h"
#include "tests/support/look_alike_pictures.h"

using namespace fotorake;

namespace
{
struct Hashed
{
    int family; // pictures of one family are copies of one original; unrelated ones have their own
    std::uint64_t hash;
};

std::uint64_t ThumbnailHash(const std::filesystem::path& folder, const LookAlikeFile& file, Thumbnailer& thumbnailer)
{
    const auto path = folder / file.name;
    std::ofstream(path, std::ios::binary).write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    const ThumbnailBitmap* thumb = thumbnailer.MakeThumbnail(path, file.name);
    if (thumb == nullptr)
    {
        std::fprintf(stderr, "no thumbnail for %s\n", file.name.c_str());
        std::exit(1);
    }
    return PerceptualHash(thumb->bitmap);
}
} // namespace

int main(int argc, char** argv)
{
    const int originals = argc > 1 ? std::atoi(argv[1]) : 60;
    const int unrelated = argc > 2 ? std::atoi(argv[2]) : 240;
    const auto folder = std::filesystem::temp_directory_path() / ("similar_table_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Thumbnailer thumbnailer;
    thumbnailer.maxWidth = 90;
    thumbnailer.maxHeight = 80;

    std::vector<Hashed> pictures;
    int family = 0;
    for (int i = 0; i < originals; ++i, ++family)
    {
        // Landscape, portrait and square originals of photo sizes.
        const int width = 480 + 160 * (i % 3);
        const int height = 480 + 160 * ((i + 1) % 3);
        for (const LookAlikeFile& file : OriginalAndCopies("o" + std::to_string(i), 1000 + i, width, height))
            pictures.push_back({family, ThumbnailHash(folder, file, thumbnailer)});
    }
    for (int i = 0; i < unrelated; ++i, ++family)
    {
        const BgraBitmap bitmap = PhotoLikeBitmap(400 + 40 * (i % 5), 300 + 40 * (i % 7), 500000 + i);
        pictures.push_back({family, ThumbnailHash(folder, {"u" + std::to_string(i) + ".jpg", JpegAtQuality(bitmap, 85)},
                                                  thumbnailer)});
    }
    std::filesystem::remove_all(folder);

    std::int64_t samePairs = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i)
    {
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            samePairs += pictures[i].family == pictures[j].family ? 1 : 0;
    }
    std::printf("%d originals with 4 copies each, %d unrelated pictures: %zu pictures, %lld copy pairs\n", originals,
                unrelated, pictures.size(), static_cast<long long>(samePairs));
    std::printf("distance\tcopies grouped\trecall\tunrelated pairs grouped\tprecision\tcopies found\n");
    for (int distance = 0; distance <= 24; ++distance)
    {
        std::vector<SimilarCandidate> candidates(pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i)
        {
            candidates[i].id = static_cast<std::uint32_t>(i + 1);
            candidates[i].lookHash = pictures[i].hash;
        }
        const auto groups = GroupSimilar(candidates, distance);
        std::int64_t truePairs = 0;
        std::int64_t falsePairs = 0;
        std::int64_t copiesWithOriginal = 0;
        for (const auto& group : groups)
        {
            for (std::size_t a = 0; a < group.size(); ++a)
            {
                for (std::size_t b = a + 1; b < group.size(); ++b)
                    ++(pictures[group[a]].family == pictures[group[b]].family ? truePairs : falsePairs);
            }
            // A copy counts as found when its original is in its group.
            for (const std::size_t member : group)
            {
                const int memberFamily = pictures[member].family;
                if (memberFamily >= originals || member % 5 == 0)
                    continue;
                const std::size_t original = member - member % 5;
                copiesWithOriginal += std::ranges::count(group, original) > 0 ? 1 : 0;
            }
        }
        const double recall = samePairs ? static_cast<double>(truePairs) / static_cast<double>(samePairs) : 0;
        const double precision =
            truePairs + falsePairs ? static_cast<double>(truePairs) / static_cast<double>(truePairs + falsePairs) : 1;
        std::printf("%d\t%lld\t%.3f\t%lld\t%.3f\t%lld/%d\n", distance, static_cast<long long>(truePairs), recall,
                    static_cast<long long>(falsePairs), precision, static_cast<long long>(copiesWithOriginal),
                    originals * 4);
    }
    return 0;
}
