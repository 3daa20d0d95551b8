#include <gtest/gtest.h>

#include "platform/stored_name.h"

TEST(StoredName, AcceptsOnlyTheStoredShape)
{
    const std::pair<const char*, bool> cases[] = {
        {"a\\bcdefghijklmnopqrstu.jpg", true},
        {"-\\+cdefghijklmnopqrs-u.gif", true},
        {"a\\bcdefghijklmnopqrstu.rm", true},
        {"a/bcdefghijklmnopqrstu.jpg", false},
        {"..\\..\\x.jpg", false},
        {"a\\bcdefghijklmnopqrst.jpg", false},
        {"a\\bcdefghijklmnopqrstu.exe", false},
        {"a\\bcdefghij.lmnopqrstu.jpg", false},
        {"a\\bcdefghijklmnopqrstu.jpg/", false},
        {"", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsStoredNameShape(name), expected) << name;
}

TEST(StoredName, BecomesSubfolderAndFileName)
{
    const auto path = StoredNameToPath("/pics/P.files", "Q\\bcdefghijklmnopqrstu.png");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, std::filesystem::path("/pics/P.files/Q/bcdefghijklmnopqrstu.png"));
    EXPECT_FALSE(StoredNameToPath("/pics", "..\\..\\x.jpg"));
}

TEST(StoredName, IncomingNameLeadsBackToTheStoredName)
{
    const auto path = IncomingPicturePath("/pics/P.files", "Q\\bcdefghijklmnopqrstu.png");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, std::filesystem::path("/pics/P.files/Incoming/Qbcdefghijklmnopqrstu.png"));
    EXPECT_EQ(StoredNameOfIncoming(path->filename().string()), "Q\\bcdefghijklmnopqrstu.png");
    EXPECT_FALSE(IncomingPicturePath("/pics", "..\\..\\x.jpg"));
    for (const char* other : {"", "Q", "Qbcdefghijklmnopqrstu.png.part", "Q.bcdefghijklmnopqrst.png", "notes.txt"})
        EXPECT_FALSE(StoredNameOfIncoming(other)) << other;
}

TEST(StoredName, SafeFileNamesNeverLeaveTheFolder)
{
    EXPECT_TRUE(IsSafeFileName("photo.jpg"));
    EXPECT_TRUE(IsSafeFileName("..photo"));
    EXPECT_FALSE(IsSafeFileName(".."));
    EXPECT_FALSE(IsSafeFileName("a/b.jpg"));
    EXPECT_FALSE(IsSafeFileName("..\\x.jpg"));
    EXPECT_FALSE(IsSafeFileName(""));
}
