#include <gtest/gtest.h>

#include "library/similar_pictures.h"
#include "model/picture_addresses.h"
#include "tests/library/library_folder.h"

using namespace fotorake;

namespace
{
// Pictures without thumbnails (a movie, a picture too large to decode) have no look hash; a run may still
// have recorded one as the preview of another.
TEST(SimilarPictures, APairWithoutLookHashesIsOneGroupForTheListAndTheCount)
{
    LibraryFolder library;
    const std::string preview = LibraryFolder::StoredName(1);
    const std::string original = LibraryFolder::StoredName(2);
    library.Add("small.jpg", 1, preview);
    library.Add("big.jpg", 1, original);
    library.Add("alone.jpg", 1, LibraryFolder::StoredName(3));
    EXPECT_EQ(CountSimilarGroups(library.base), 0);

    ASSERT_TRUE(AppendStoredAddress(library.folder, preview, "http://a.test/small.jpg"));
    ASSERT_TRUE(AppendStoredAddress(library.folder, original, "http://a.test/big.jpg"));
    const AddressPair pair{"http://a.test/small.jpg", "http://a.test/big.jpg"};
    ASSERT_TRUE(AppendPreviewPairs(library.folder, {&pair, 1}));

    EXPECT_EQ(CountSimilarGroups(library.base), 1);
    NoProgress progress;
    const auto similar =
        FindSimilarPictures(library.base, kDefaultSimilarDistance, KnownPreviewPairs(library.base), progress);
    ASSERT_TRUE(similar);
    EXPECT_EQ(similar->withoutHash, 3);
    ASSERT_EQ(similar->groups.size(), 1u);
    EXPECT_EQ(similar->groups[0].size(), 2u);
}
} // namespace
