#include <gtest/gtest.h>

#include "platform/stored_name.h"

using namespace fotorake;

TEST(StoredName, AcceptsOnlyTheStoredShape)
{
    const std::pair<const char*, bool> cases[] = {
        {"a\\bcdefghijklmnopqrstu.jpg", true},
        {"-\\+cdefghijklmnopqrs-u.gif", true},
        {"a\\bcdefghijklmnopqrstu.rm", true},
        {"a\\bcdefghijklmnopqrstu.wbp", true},
        {"a\\bcdefghijklmnopqrstu.avf", true},
        {"a\\bcdefghijklmnopqrstu.svg", true},
        {"a\\bcdefghijklmnopqrstu.svz", true},
        // The long extensions live on disk only: the record's field holds 26 characters.
        {"a\\bcdefghijklmnopqrstu.webp", false},
        {"a\\bcdefghijklmnopqrstu.avif", false},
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

// The record keeps a three-letter code where the real extension is longer; the file has the real one, and
// a file's name leads back to the same stored name.
TEST(StoredName, FilesOnDiskHaveTheRealExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Q\\bcdefghijklmnopqrstu.wbp", "bcdefghijklmnopqrstu.webp"},
        {"Q\\bcdefghijklmnopqrstu.avf", "bcdefghijklmnopqrstu.avif"},
        {"Q\\bcdefghijklmnopqrstu.svz", "bcdefghijklmnopqrstu.svgz"},
        {"Q\\bcdefghijklmnopqrstu.svg", "bcdefghijklmnopqrstu.svg"},
        {"Q\\bcdefghijklmnopqrstu.jpg", "bcdefghijklmnopqrstu.jpg"},
    };
    for (const auto& [stored, file] : cases)
    {
        EXPECT_EQ(StoredNameToPath("/p", stored), std::filesystem::path("/p/Q") / file) << stored;
        EXPECT_EQ(StoredFileName(stored), file);
        EXPECT_EQ(StoredNameOfFile('Q', file), stored);
        EXPECT_EQ(IncomingPicturePath("/p", stored), std::filesystem::path("/p/Incoming") / (std::string("Q") + file));
        EXPECT_EQ(StoredNameOfIncoming(std::string("Q") + file), stored);
    }
    for (const char* other : {"bcdefghijklmnopqrstu.wbp", "bcdefghijklmnopqrstu.avf", "bcdefghijklmnopqrstu.webp.part",
                              "bcdefghijklmnopqrst.webp", "bcdefghijklmnopqrs/u.webp"})
        EXPECT_FALSE(StoredNameOfFile('Q', other)) << other;
    EXPECT_FALSE(StoredNameOfFile('/', "bcdefghijklmnopqrstu.webp"));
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
