#include <gtest/gtest.h>

#include "model/incoming_pictures.h"
#include "platform/stored_name.h"
#include "tests/model/picture_library_fixture.h"

using namespace fotorake;

namespace
{
// Moves a picture that the fixture stored back to its temporary name, as a run leaves it before the
// move that follows its record.
std::filesystem::path MakeIncoming(const std::filesystem::path& folder, const PictureFileRecord& record)
{
    const auto stored = *StoredNameToPath(folder, record.savedName);
    const auto incoming = *IncomingPicturePath(folder, record.savedName);
    std::filesystem::create_directories(incoming.parent_path());
    std::filesystem::rename(stored, incoming);
    return incoming;
}
} // namespace

TEST(IncomingPictures, RecordedPicturesTakeTheirNamesAndPartsOfPicturesGo)
{
    PictureFolderFixture folder;
    const std::filesystem::path& dir = folder.dir.Path();
    // Recorded, then killed before the move.
    const PictureFileRecord recorded = folder.StorePicture("a.jpg");
    ASSERT_TRUE(folder.base.AddPicture(recorded, nullptr));
    const auto recordedIncoming = MakeIncoming(dir, recorded);
    // Killed while it arrived: no record.
    const PictureFileRecord part = folder.StorePicture("b.jpg");
    const auto partIncoming = MakeIncoming(dir, part);
    // Recorded and in place, with a second copy of it arriving.
    const PictureFileRecord inPlace = folder.StorePicture("c.jpg");
    ASSERT_TRUE(folder.base.AddPicture(inPlace, nullptr));
    const auto copyIncoming = *IncomingPicturePath(dir, inPlace.savedName);
    WriteFileBytes(copyIncoming, "second copy");
    WriteFileBytes(dir / kIncomingFolder / "notes.txt", "mine");

    SettleIncomingPictures(dir, folder.base);

    EXPECT_FALSE(std::filesystem::exists(recordedIncoming));
    EXPECT_TRUE(std::filesystem::exists(*StoredNameToPath(dir, recorded.savedName)));
    EXPECT_FALSE(std::filesystem::exists(partIncoming));
    EXPECT_FALSE(std::filesystem::exists(*StoredNameToPath(dir, part.savedName)));
    EXPECT_FALSE(std::filesystem::exists(copyIncoming));
    EXPECT_NE(ReadFileBytes(*StoredNameToPath(dir, inPlace.savedName)), "second copy");
    EXPECT_EQ(ReadFileBytes(dir / kIncomingFolder / "notes.txt"), "mine");
}
