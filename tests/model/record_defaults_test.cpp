/*
 * Checks the default records byte for byte: the root record a new project gets, the default task
 * options, the built-in root profile, and how frame counts are clamped into their field. Each test
 * builds the expected bytes with ByteImage at fixed offsets and compares them with the record's
 * raw bytes through ByteDifference, where an empty string means no byte differs.
 */
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "model/picture_record.h"
#include "model/profile_defaults.h"
#include "model/task_defaults.h"
#include "tests/support/byte_image.h"

using namespace fotorake;

namespace
{
template <typename Record> std::string BytesOf(const Record& record)
{
    // Copies the record's whole object representation, padding included, so a stray byte at an
    // offset the layout does not name still shows up as a difference.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Offsets written as kOptions + n lie inside the options block, so kOptions + 2120 is byte 3488 of
// the 3500-byte record.
constexpr std::size_t kOptions = 1368; // the options block inside a task record
} // namespace

TEST(RecordDefaults, NewProjectRootRecordMatchesTheTaskLayout)
{
    const ByteImage expected = ByteImage(3500)
                                   .U32(0, 0)
                                   .Text(4, "New Project")
                                   .I32(kOptions + 0, 0)    // no profile: every picture
                                   .U8(kOptions + 2118, 1)  // pages within the site
                                   .U8(kOptions + 2119, 3)  // pictures anywhere
                                   .I32(kOptions + 2120, 3) // three levels
                                   .U8(kOptions + 2125, 1)  // scripts analysed
                                   .U8(3496, 0);            // enabled
    EXPECT_EQ(ByteDifference(expected.Bytes(), BytesOf(NewProjectRootRecord())), "");
}

TEST(RecordDefaults, DefaultTaskOptionsChooseNoProfile)
{
    const TaskOptions options = DefaultTaskOptions();
    EXPECT_EQ(options.profile, 0);
    EXPECT_EQ(ByteDifference(BytesOf(NewProjectRootRecord().options), BytesOf(options)), "");
}

TEST(RecordDefaults, BuiltInRootProfileMatchesTheProfileLayout)
{
    ByteImage expected(124);
    expected.Text(0, "Profile").I32(64, 0);
    for (std::size_t takenType : {96, 102, 104, 105, 106, 107, 111}) // JPG GIF BMP TIF PCX PNG WMF
        expected.U8(takenType, 1);
    EXPECT_EQ(ByteDifference(expected.Bytes(), BytesOf(BuiltInRootProfile())), "");
}

TEST(RecordDefaults, FrameCountsPastTheFieldStayAnimations)
{
    // Counts up to 255 are stored as they are; 256 and 70000 both store 255, so a large count
    // still reads as more than one frame.
    const std::pair<std::uint32_t, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 255}, {256, 255}, {70000, 255}};
    for (const auto& [frames, stored] : cases)
        EXPECT_EQ(FrameCountField(frames), stored) << frames;
}
