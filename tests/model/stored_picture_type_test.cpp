/*
 * Maps stored picture file names to type numbers by their extension alone, since every case shares
 * the same twenty-letter name in a subfolder. Extensions without an entry, such as .tif, .r and
 * .webp, give 0, and .svg and .svz share type 13.
 */
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "model/stored_picture_type.h"

using namespace fotorake;

namespace
{
TEST(PictureTypeOfStoredName, FollowsTheExtension)
{
    const std::pair<std::string_view, int> cases[] = {
        {"a\\ABCDEFGHIJKLMNOPQRST.asf", 1},  {"a\\ABCDEFGHIJKLMNOPQRST.avi", 2},  {"a\\ABCDEFGHIJKLMNOPQRST.bmp", 3},
        {"a\\ABCDEFGHIJKLMNOPQRST.gif", 4},  {"a\\ABCDEFGHIJKLMNOPQRST.jpg", 5},  {"a\\ABCDEFGHIJKLMNOPQRST.mov", 6},
        {"a\\ABCDEFGHIJKLMNOPQRST.mpg", 7},  {"a\\ABCDEFGHIJKLMNOPQRST.pcx", 8},  {"a\\ABCDEFGHIJKLMNOPQRST.png", 9},
        {"a\\ABCDEFGHIJKLMNOPQRST.rm", 10},  {"a\\ABCDEFGHIJKLMNOPQRST.tif", 0},  {"a\\ABCDEFGHIJKLMNOPQRST.r", 0},
        {"a\\ABCDEFGHIJKLMNOPQRST.wbp", 11}, {"a\\ABCDEFGHIJKLMNOPQRST.avf", 12}, {"a\\ABCDEFGHIJKLMNOPQRST.svg", 13},
        {"a\\ABCDEFGHIJKLMNOPQRST.svz", 13}, {"a\\ABCDEFGHIJKLMNOPQRST.webp", 0},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(PictureTypeOfStoredName(name), type) << name;
}
} // namespace
