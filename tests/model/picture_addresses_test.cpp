/*
 * Checks the address file kept in a picture folder. AppendStoredAddress writes a line tying a
 * stored name to the address it came from, and AppendPreviewPairs writes preview/original address
 * pairs. PictureAddresses::Load reads the file back and turns each pair whose two addresses both
 * belong to stored pictures into a pair of stored names. The tests cover refused input, damaged
 * lines and appends from several threads at once.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_addresses.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// Three names in the stored-name shape: a folder letter, a backslash, twenty characters and an
// extension.
const std::string kBig = "A\\Bq3xR8kZtYw2mN0pLcAa.jpg";
const std::string kSmall = "B\\Bq3xR8kZtYw2mN0pLcAb.jpg";
const std::string kOther = "C\\Bq3xR8kZtYw2mN0pLcAc.png";

// Flattens the loaded pairs into "preview > original" strings, so one vector comparison checks
// both content and order.
std::vector<std::string> Pairs(const PictureAddresses& addresses)
{
    std::vector<std::string> pairs;
    for (const AddressPair& pair : addresses.StoredPreviewPairs())
        pairs.push_back(pair.preview + " > " + pair.original);
    return pairs;
}
} // namespace

TEST(PictureAddresses, PairsOfStoredPicturesComeBackByStoredName)
{
    TempDir dir;
    ASSERT_TRUE(AppendStoredAddress(dir.Path(), kBig, "http://h/big.jpg"));
    const std::vector<AddressPair> page = {{"http://h/small.jpg", "http://h/big.jpg"},
                                           {"http://h/gone.jpg", "http://h/big.jpg"},
                                           {"http://h/small.jpg", "http://h/big.jpg"}};
    // The pairs are written before small.jpg has a stored name, so the join to stored names
    // happens at Load, not when appending.
    ASSERT_TRUE(AppendPreviewPairs(dir.Path(), page));
    ASSERT_TRUE(AppendStoredAddress(dir.Path(), kSmall, "http://h/small.jpg"));
    // Refused rather than written: a name of another shape, an address that would break the line.
    EXPECT_FALSE(AppendStoredAddress(dir.Path(), "..\\etc\\passwd", "http://h/x.jpg"));
    // A tab would split the line's fields, so this address is refused and kOther stays without
    // one.
    EXPECT_FALSE(AppendStoredAddress(dir.Path(), kOther, "http://h/a\tb.png"));

    PictureAddresses addresses;
    addresses.Load(dir.Path());
    EXPECT_EQ(addresses.AddressOf(kBig), "http://h/big.jpg");
    EXPECT_EQ(addresses.AddressOf(kOther), "");
    // Only pairs with both pictures in the library, each once, in the order found.
    EXPECT_EQ(Pairs(addresses), std::vector<std::string>{kSmall + " > " + kBig});
}

TEST(PictureAddresses, DamagedLinesCostOnlyThemselves)
{
    TempDir dir;
    // Each line is a kind letter, tab-separated fields and a newline: "S" ties a stored name to an
    // address, and "P" ties a preview address to an original. Between the good lines sit one
    // without tabs, a bad name, an unknown kind and NUL bytes. The last line lacks its newline and
    // is ignored, so kOther gets no address.
    const std::string lines =
        "S\t" + kBig + "\thttp://h/big.jpg\n" + "garbage without tabs\n" + "S\tnot-a-stored-name\thttp://h/x.jpg\n" +
        "X\tunknown\tkind\n" + std::string("\0\0\t\0\n", 5) + "S\t" + kSmall + "\thttp://h/small.jpg\n" +
        "P\thttp://h/small.jpg\thttp://h/big.jpg\n" + "S\t" + kOther + "\thttp://h/cut-while-writ";
    WriteFileBytes(dir / std::string(kPictureAddressFile), lines);
    PictureAddresses addresses;
    addresses.Load(dir.Path());
    EXPECT_EQ(addresses.AddressOf(kBig), "http://h/big.jpg");
    EXPECT_EQ(addresses.AddressOf(kSmall), "http://h/small.jpg");
    EXPECT_EQ(addresses.AddressOf(kOther), "");
    EXPECT_EQ(Pairs(addresses), std::vector<std::string>{kSmall + " > " + kBig});

    // No file: nothing known, nothing wrong.
    TempDir empty;
    addresses.Load(empty.Path());
    EXPECT_EQ(addresses.AddressOf(kBig), "");
    EXPECT_TRUE(addresses.StoredPreviewPairs().empty());
}

TEST(PictureAddresses, LinesWrittenAtOnceFromManyThreadsStayWhole)
{
    TempDir dir;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back(
            [&dir, t]
            {
                // Each preview address is over a hundred characters long, so a line torn by
                // another thread's write would show up as a bad start or end.
                for (int i = 0; i < 200; ++i)
                    ASSERT_TRUE(AppendPreviewPairs(
                        dir.Path(), std::vector<AddressPair>{{"http://h/" + std::to_string(t) + "/" +
                                                                  std::to_string(i) + std::string(100, 'p') + ".jpg",
                                                              "http://h/big.jpg"}}));
            });
    for (std::thread& writer : writers)
        writer.join();
    const std::string text = ReadFileBytes(dir / std::string(kPictureAddressFile));
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();)
    {
        // If no newline is found, the file ends inside a line, and that fails the test.
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        EXPECT_TRUE(line.starts_with("P\thttp://h/") && line.ends_with(".jpg\thttp://h/big.jpg")) << line;
        ++lines;
        start = end + 1;
    }
    // Four threads times 200 appends, one pair each.
    EXPECT_EQ(lines, 800U);
}
