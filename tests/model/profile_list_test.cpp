/*
 * Tests ProfileList, which keeps profile records with ids from a counter, and its file: a 4-byte
 * counter followed by 124-byte records. ProfileFile builds such files from offsets, and BytesOf
 * takes a record's raw bytes so that loaded or saved records can be compared byte for byte. The
 * tests cover id assignment, dirty tracking on update, the fallbacks for a missing or short file,
 * ragged tails, saving only when dirty, and saves that fail at any write.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "model/profile_defaults.h"
#include "model/profile_list.h"
#include "platform/text_field.h"
#include "tests/support/byte_image.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

namespace
{
std::string BytesOf(const ProfileRecord& record)
{
    // Comparing records as raw bytes relies on ProfileRecord being the 124-byte file record; the
    // saved file sizes checked below (4 + 124 per record) bear this out.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

ProfileRecord ProfileNamed(const char* name)
{
    ProfileRecord profile = DefaultProfile();
    CopyToField(profile.name, name);
    // AddProfile sets its own id from the counter, so this value does not decide the id.
    profile.id = 1;
    return profile;
}

// A profile file built from its layout: the counter, then records with the given ids and names.
std::string ProfileFile(std::int32_t counter, std::initializer_list<std::pair<std::int32_t, const char*>> records)
{
    std::string bytes = ByteImage(4).I32(0, counter).Bytes();
    for (const auto& [id, name] : records)
        bytes += ByteImage(124).Text(0, name).I32(64, id).U8(96, 1).U32(84, 640).Bytes();
    return bytes;
}
} // namespace

TEST(ProfileList, IdsComeFromTheCounterAndAreNeverReused)
{
    ProfileList list;
    EXPECT_EQ(list.AddProfile(BuiltInRootProfile()), 0);
    EXPECT_EQ(list.AddProfile(ProfileNamed("a")), 1);
    EXPECT_EQ(list.AddProfile(ProfileNamed("b")), 2);
    EXPECT_EQ(list.RemoveProfile(2), 2);
    // Once id 2 is gone, removing it again returns -1.
    EXPECT_EQ(list.RemoveProfile(2), -1);
    // The new profile gets 3 and does not reuse the freed 2.
    EXPECT_EQ(list.AddProfile(ProfileNamed("c")), 3);
    EXPECT_STREQ(list.FindProfile(3)->name, "c");
}

TEST(ProfileList, UpdateComparesNamesAsStrings)
{
    TempDir dir;
    WriteFileBytes(dir / "Fotorake.prf", ProfileFile(1, {{0, "Profile"}, {1, "big"}}));
    ProfileList list;
    ASSERT_EQ(list.LoadProfiles(dir / "Fotorake.prf"), 1);
    ProfileRecord same = *list.FindProfile(1);
    // Changing a byte after the name's terminator, and changing padding, does not count as a
    // change because names are compared as strings.
    same.name[10] = 'x'; // past the terminator of "big"
    same.padding3 = 5;
    EXPECT_EQ(list.UpdateProfile(1, same), 1);
    // An update that changes nothing marks the list not dirty, so nothing would be saved.
    EXPECT_FALSE(list.IsDirty());
    ProfileRecord changed = same;
    changed.onlyAnimations = 1;
    EXPECT_EQ(list.UpdateProfile(1, changed), 1);
    EXPECT_TRUE(list.IsDirty());
    // An unknown id returns 0.
    EXPECT_EQ(list.UpdateProfile(9, changed), 0);
}

TEST(ProfileListFile, FourByteFileYieldsTheBuiltInRootAndSavesTo128Bytes)
{
    TempDir dir;
    const auto file = dir / "Fotorake.prf";
    WriteFileBytes(file, ByteImage(4).I32(0, 6).Bytes());
    ProfileList list;
    // A file with the counter but no whole record gives the built-in root alone, and marks the
    // list dirty so it is saved.
    list.LoadProfilesOrBuiltIn(file);
    ASSERT_EQ(list.RecordCount(), 1u);
    EXPECT_STREQ(list.Records()[0].name, "Profile");
    EXPECT_TRUE(list.IsDirty());
    ASSERT_EQ(list.SaveProfiles(file), 1);
    // The counter of 6 is kept and the file becomes 4 + 124 = 128 bytes.
    EXPECT_EQ(ByteDifference(ByteImage(4).I32(0, 6).Bytes() + BytesOf(BuiltInRootProfile()), ReadFileBytes(file)), "");
    EXPECT_FALSE(list.IsDirty());
}

// A file that is there but holds no whole record gives the root profile alone: it is the user's, and
// nothing is added to it. Only a settings folder without any profile file gets the ready profiles.
TEST(ProfileListFile, ShortFileYieldsTheBuiltInRootAndNoFileTheReadyProfilesToo)
{
    // nullptr stands for no file at all; the other two are files holding no whole record.
    for (const char* content : {static_cast<const char*>(nullptr), "", "ab"})
    {
        TempDir dir;
        if (content != nullptr)
            WriteFileBytes(dir / "Fotorake.prf", content);
        ProfileList list;
        list.LoadProfilesOrBuiltIn(dir / "Fotorake.prf");
        // A missing file gives the root plus three ready profiles; a file that exists but holds no
        // record gives the root alone.
        const std::size_t expected = content == nullptr ? 4u : 1u;
        ASSERT_EQ(list.RecordCount(), expected);
        EXPECT_EQ(ByteDifference(BytesOf(BuiltInRootProfile()), BytesOf(list.Records()[0])), "");
        ASSERT_EQ(list.SaveProfiles(dir / "Fotorake.prf"), 1);
        EXPECT_EQ(ReadFileBytes(dir / "Fotorake.prf").size(), 4u + 124u * expected);
    }
}

TEST(ProfileListFile, ReadyProfilesHaveTheirLimitsAndTakeEverythingElse)
{
    TempDir dir;
    ProfileList list;
    list.LoadProfilesOrBuiltIn(dir / "Fotorake.prf");
    ASSERT_EQ(list.RecordCount(), 4u);
    const ProfileRecord* photos = list.FindProfile(1);
    const ProfileRecord* noIcons = list.FindProfile(2);
    const ProfileRecord* animations = list.FindProfile(3);
    ASSERT_TRUE(photos != nullptr && noIcons != nullptr && animations != nullptr);
    EXPECT_STREQ(photos->name, "Photos");
    EXPECT_EQ(photos->minWidth, 400u);
    EXPECT_EQ(photos->minHeight, 300u);
    EXPECT_STREQ(noIcons->name, "No icons");
    EXPECT_EQ(noIcons->minWidth, 64u);
    EXPECT_EQ(noIcons->minHeight, 64u);
    EXPECT_STREQ(animations->name, "Animations only");
    EXPECT_EQ(animations->onlyAnimations, 1);
    // Apart from their name, id and limits they are the default profile, byte for byte.
    for (const ProfileRecord* ready : {photos, noIcons, animations})
    {
        ProfileRecord plain = *ready;
        // Clears the fields the ready profiles may differ in before comparing them with
        // DefaultProfile.
        std::memset(plain.name, 0, sizeof plain.name);
        plain.id = 0;
        plain.minWidth = plain.minHeight = 0;
        plain.onlyAnimations = 0;
        EXPECT_EQ(ByteDifference(BytesOf(DefaultProfile()), BytesOf(plain)), "") << ready->name;
    }
}

TEST(ProfileListFile, RaggedTailKeepsWholeRecordsAsTheyAre)
{
    TempDir dir;
    const std::string whole = ProfileFile(9, {{0, "Profile"}, {7, "wide"}});
    // 123 bytes is one short of a whole record, so that tail is dropped.
    WriteFileBytes(dir / "Fotorake.prf", whole + std::string(123, 'z'));
    ProfileList list;
    ASSERT_EQ(list.LoadProfiles(dir / "Fotorake.prf"), 1);
    ASSERT_EQ(list.RecordCount(), 2u);
    // The counter is read as stored, and the list is not dirty after a plain load.
    EXPECT_EQ(list.IdCounter(), 9);
    EXPECT_EQ(list.Records()[1].id, 7);
    EXPECT_EQ(list.Records()[1].maxWidth, 640u);
    EXPECT_FALSE(list.IsDirty());
    // The loaded record keeps every byte of the file, including the bytes the builder left at
    // zero.
    EXPECT_EQ(ByteDifference(whole.substr(4 + 124), BytesOf(list.Records()[1])), "");
}

TEST(ProfileListFile, RemovingAProfileShortensTheFileAndKeepsTheCounter)
{
    TempDir dir;
    const auto file = dir / "Fotorake.prf";
    WriteFileBytes(file, ProfileFile(3, {{0, "Profile"}, {2, "a"}, {3, "b"}}));
    {
        ProfileList list;
        ASSERT_EQ(list.LoadProfiles(file), 1);
        ASSERT_EQ(list.RemoveProfile(3), 2);
        ASSERT_EQ(list.SaveProfiles(file), 1);
    }
    // Two records remain: 4 + 2 × 124 = 252 bytes.
    EXPECT_EQ(ReadFileBytes(file).size(), 4u + 3 * 124 - 124);
    ProfileList list;
    ASSERT_EQ(list.LoadProfiles(file), 1);
    // The saved counter of 3 is kept, so the next id is 4 and not a reuse of 3.
    EXPECT_EQ(list.AddProfile(ProfileNamed("next")), 4);
}

TEST(ProfileListFile, CleanListWritesNothing)
{
    TempDir dir;
    ProfileList list;
    // A list that is not dirty saves nothing and still returns 1, so no file is made.
    EXPECT_EQ(list.SaveProfiles(dir / "Fotorake.prf"), 1);
    EXPECT_TRUE(ListFolder(dir.Path()).empty());
}

TEST(ProfileListFile, FailedSaveAtAnyWriteLeavesTheOldFile)
{
    TempDir dir;
    const auto file = dir / "Fotorake.prf";
    const std::string old = ProfileFile(2, {{0, "Profile"}, {2, "keep"}});
    WriteFileBytes(file, old);
    ProfileList list;
    ASSERT_EQ(list.LoadProfiles(file), 1);
    static_cast<void>(list.AddProfile(ProfileNamed("new")));
    // One write for the counter plus one per record: 1 + 3 = 4 writes.
    const std::size_t writes = 1 + list.RecordCount();
    for (std::size_t failing = 1; failing <= writes; ++failing)
    {
        // FailNthWrite makes the given write fail, so each run stops the save at a different
        // point.
        FailNthWrite faults(failing);
        EXPECT_EQ(list.SaveProfiles(file, &faults), 0) << "failing write " << failing;
        // Each failed save keeps the old file intact, leaves no extra file in the folder, and
        // keeps the list dirty so it can be saved later.
        EXPECT_EQ(ByteDifference(old, ReadFileBytes(file)), "");
        EXPECT_TRUE(list.IsDirty());
        EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"Fotorake.prf"});
    }
    ASSERT_EQ(list.SaveProfiles(file), 1);
    // The retry writes all three records: 4 + 3 × 124 bytes.
    EXPECT_EQ(ReadFileBytes(file).size(), 4u + 3 * 124);
}

// A file written before today's formats had switches: zeros where they now live, and bytes in the padding
// that were only ever copied. Switching SVG on and WebP off changes bytes 114 and 116 of that record and
// nothing else in the file.
TEST(ProfileListFile, FileFromBeforeTodaysFormatsKeepsEveryOtherByteWhenTheirSwitchesChange)
{
    TempDir dir;
    const auto file = dir / "Fotorake.prf";
    const std::string record = ByteImage(124)
                                   .Text(0, "classic")
                                   .I32(64, 4)
                                   .U8(78, 0xA1)
                                   .U32(80, 320)
                                   .U8(96, 1)
                                   .U8(97, 0xA2)
                                   .U8(102, 1)
                                   .U8(107, 1)
                                   .U8(113, 0)
                                   .U8(118, 0xA3)
                                   .U8(121, 0xA4)
                                   .U8(122, 0xA5)
                                   .U8(123, 0xA6)
                                   .Bytes();
    // The file counter is 4, and the built-in root is the first record.
    const std::string old = ByteImage(4).I32(0, 4).Bytes() + BytesOf(BuiltInRootProfile()) + record;
    WriteFileBytes(file, old);

    ProfileList list;
    ASSERT_EQ(list.LoadProfiles(file), 1);
    ProfileRecord classic = *list.FindProfile(4);
    // Zeros in these places read as WebP and AVIF taken and SVG left out.
    EXPECT_EQ(classic.skipWebp, 0) << "WebP taken";
    EXPECT_EQ(classic.skipAvif, 0) << "AVIF taken";
    EXPECT_EQ(classic.getSvg, 0) << "SVG left out";
    EXPECT_EQ(classic.onlyAnimations, 0);
    classic.getSvg = 1;
    classic.skipWebp = 1;
    ASSERT_EQ(list.UpdateProfile(4, classic), 1);
    ASSERT_EQ(list.SaveProfiles(file), 1);

    std::string expected = old;
    const std::size_t recordStart = 4 + 124;
    // The record starts after the 4-byte counter and the 124-byte root, so only these two bytes
    // may change.
    expected[recordStart + 114] = 1;
    expected[recordStart + 116] = 1;
    EXPECT_EQ(ByteDifference(expected, ReadFileBytes(file)), "");

    ProfileList reread;
    ASSERT_EQ(reread.LoadProfiles(file), 1);
    EXPECT_EQ(reread.FindProfile(4)->getSvg, 1);
    EXPECT_EQ(reread.FindProfile(4)->skipWebp, 1);
    // skipAvif was not touched and still reads as 0 after a reload.
    EXPECT_EQ(reread.FindProfile(4)->skipAvif, 0);
}
