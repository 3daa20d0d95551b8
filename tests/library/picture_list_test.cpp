/*
 * Tests the ordering, paging, task grouping and lookup of PictureRecordList, and the per-view sort
 * order kept in the settings store. Each test fills a fresh list through Append, calls SortBy and
 * SelectTask, and then compares the resulting id sequence from OrderOf against a traced
 * expectation. SortBy tests also rely on stability: records that tie on a key keep their previous
 * relative order, in both directions and across repeated sorts. The paging tests treat the first
 * argument of ExtractPage, PageOf and LastOfPage as the task (0 for all), the second as the number
 * of records per page, and the third as a page number or an id.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/remembered_order.h"
#include "model/picture_record_list.h"
#include "model/picture_sort.h"
#include "platform/settings_store.h"
#include "tests/library/picture_fixture.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
using Ids = std::vector<std::uint32_t>;

void Fill(PictureRecordList& list, const std::vector<PictureRecord>& pictures)
{
    // The whole vector goes to Append in one call, so the list starts in the given order, which is
    // the order the tie checks below compare against.
    list.Append(pictures);
}

// Four pictures, ids 1 to 4 in that order, whose field for the key takes the given values.
std::vector<PictureRecord> WithValues(const std::function<void(PictureRecord&, int)>& set, std::vector<int> values)
{
    std::vector<PictureRecord> pictures;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // Ids follow positions, so id n carries values[n-1], and each expected list can be read as
        // positions in values.
        pictures.push_back(MakePicture(static_cast<std::uint32_t>(i + 1)));
        set(pictures.back(), values[i]);
    }
    return pictures;
}
} // namespace

TEST(PictureRecordList, SortsByEachKeyStablyInBothDirections)
{
    // Records 2 and 4 tie in every case, so both directions show that ties keep their order.
    struct Case
    {
        int key;
        std::vector<PictureRecord> pictures;
        Ids ascending;
        Ids descending;
    };
    // In byte order 'B' sorts before 'a', and 'a' before 'b'. Ascending therefore gives 2 and 4
    // (both "B.jpg"), then 3, then 1. Descending reverses the groups but keeps 2 ahead of 4.
    const std::vector<std::string> names = {"b.jpg", "B.jpg", "a.jpg", "B.jpg"};
    auto named = [&](auto setText)
    {
        std::vector<PictureRecord> pictures;
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            pictures.push_back(MakePicture(static_cast<std::uint32_t>(i + 1)));
            setText(pictures.back(), names[i]);
        }
        return pictures;
    };
    // In the size case, -1 sorts below 5, which shows the comparison is signed. The area case sets
    // width equal to height, so the area order follows the side order 1 < 2 < 3.
    const Case cases[] = {
        {kSortName,
         named([](PictureRecord& p, const std::string& t) { CopyToField(p.fileName, t); }),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortNotes,
         named([](PictureRecord& p, const std::string& t) { CopyToField(p.notes, t); }),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortReferrer,
         named([](PictureRecord& p, const std::string& t) { p.referrer = t; }),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortSize,
         WithValues([](PictureRecord& p, int v) { p.size = v; }, {5, -1, 7, -1}),
         {2, 4, 1, 3},
         {3, 1, 2, 4}},
        {kSortType,
         WithValues([](PictureRecord& p, int v) { p.type = static_cast<std::uint8_t>(v); }, {9, 4, 10, 4}),
         {2, 4, 1, 3},
         {3, 1, 2, 4}},
        {kSortCreated,
         WithValues([](PictureRecord& p, int v) { p.fileDate = v; }, {3, 1, 2, 1}),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortDownloaded,
         WithValues([](PictureRecord& p, int v) { p.downloadTime = v; }, {3, 1, 2, 1}),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortWidth,
         WithValues([](PictureRecord& p, int v) { p.width = v; }, {3, 1, 2, 1}),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortHeight,
         WithValues([](PictureRecord& p, int v) { p.height = v; }, {3, 1, 2, 1}),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortDefinition,
         WithValues([](PictureRecord& p, int v) { p.dpi = v; }, {3, 1, 2, 1}),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
        {kSortArea,
         WithValues(
             [](PictureRecord& p, int v)
             {
                 p.width = v;
                 p.height = v;
             },
             {3, 1, 2, 1}),
         {2, 4, 3, 1},
         {1, 3, 2, 4}},
    };
    for (const Case& c : cases)
    {
        PictureRecordList list;
        Fill(list, c.pictures);
        list.SortBy(c.key, true);
        EXPECT_EQ(OrderOf(list), c.ascending) << "key " << c.key;
        // A second ascending sort by the same key must leave the order alone, which a toggling or
        // reversing sort would break.
        list.SortBy(c.key, true);
        EXPECT_EQ(OrderOf(list), c.ascending) << "key " << c.key << " twice";
        PictureRecordList reversed;
        // A fresh list is used so the descending result does not depend on the ascending sort that
        // came before.
        Fill(reversed, c.pictures);
        reversed.SortBy(c.key, false);
        EXPECT_EQ(OrderOf(reversed), c.descending) << "key " << c.key << " descending";
    }
}

TEST(PictureRecordList, ComparesNamesByByteValue)
{
    PictureRecordList list;
    Fill(list, {Named(MakePicture(1), "a.jpg"), Named(MakePicture(2), "B.jpg"), Named(MakePicture(3), "a.gif"),
                Named(MakePicture(4), "Z.gif"), Named(MakePicture(5), "a"), Named(MakePicture(6), "\xC3\xA9.jpg")});
    // Comparing bytes as unsigned gives "B.jpg"(2), "Z.gif"(4), "a"(5, a prefix of longer names),
    // "a.gif"(3), "a.jpg"(1), and last the name whose first byte is above 0x7F (6).
    list.SortBy(kSortName, true);
    EXPECT_EQ(OrderOf(list), (Ids{2, 4, 5, 3, 1, 6}));
}

TEST(PictureRecordList, OrdersLongTextsThatShareLongPrefixes)
{
    const std::string base = "http://www.example.com/gallery/2024/summer/";
    std::vector<PictureRecord> pictures;
    // The tails of 1 and 4 differ only after the shared prefix. 3 is the bare prefix, 2 and 5 tie,
    // and 6 starts with a byte above 0x7F, so it comes after "z".
    const char* tails[] = {"b", "a/x", "", "a", "a/x", "\xE2\x82\xAC", "z"};
    for (std::size_t i = 0; i < std::size(tails); ++i)
    {
        pictures.push_back(MakePicture(static_cast<std::uint32_t>(i + 1)));
        pictures.back().referrer = base + tails[i];
    }
    PictureRecordList list;
    Fill(list, pictures);
    list.SortBy(kSortReferrer, true);
    EXPECT_EQ(OrderOf(list), (Ids{3, 4, 2, 5, 1, 7, 6}));
    // Descending is applied to the already ascending list, and the tied 2 and 5 still keep their
    // order.
    list.SortBy(kSortReferrer, false);
    EXPECT_EQ(OrderOf(list), (Ids{6, 7, 1, 2, 5, 4, 3}));
}

TEST(PictureRecordList, LaterSortsKeepEarlierOrderAmongTies)
{
    auto picture = [](std::uint32_t id, std::int32_t size, std::uint8_t type)
    {
        PictureRecord p = MakePicture(id);
        p.size = size;
        p.type = type;
        return p;
    };
    PictureRecordList list;
    Fill(list, {picture(1, 300, 5), picture(2, 100, 4), picture(3, 200, 5), picture(4, 50, 4)});
    list.SortBy(kSortSize, true);
    list.SortBy(kSortType, true);
    // The size sort gives 4(50), 2(100), 3(200), 1(300). The stable type sort then puts type 4 {4,
    // 2} ahead of type 5 {3, 1}.
    EXPECT_EQ(OrderOf(list), (Ids{4, 2, 3, 1}));
}

TEST(PictureRecordList, AreaIsTheWrappedSigned32BitProduct)
{
    // 70000 × 70000 = 4,900,000,000, which wraps by 2^32 to 605,032,704. 50000 × 50000 =
    // 2,500,000,000, which wraps to -1,794,967,296.
    EXPECT_EQ(AreaValue(70000, 70000), 605032704);
    EXPECT_EQ(AreaValue(50000, 50000), -1794967296);
    auto sized = [](std::uint32_t id, std::int32_t side)
    {
        PictureRecord p = MakePicture(id);
        p.width = p.height = side;
        return p;
    };
    PictureRecordList list;
    Fill(list, {sized(1, 70000), sized(2, 1), sized(3, 30000), sized(4, 50000)});
    list.SortBy(kSortArea, true);
    // The areas are -1,794,967,296 (4), 1 (2), 605,032,704 (1) and 900,000,000 (3), so the
    // ascending order is 4, 2, 1, 3.
    EXPECT_EQ(OrderOf(list), (Ids{4, 2, 1, 3}));
}

TEST(PictureRecordList, SortsEmptyAndSingleRecordListsByEveryKey)
{
    PictureRecordList empty;
    PictureRecordList single;
    single.Append(Named(MakePicture(1), "a"));
    // Every valid key is tried in both directions, so no key may misbehave on zero or one record.
    for (int key = kFirstSortKey; key <= kLastSortKey; ++key)
    {
        for (const bool ascending : {true, false})
        {
            empty.SortBy(key, ascending);
            single.SortBy(key, ascending);
            EXPECT_EQ(OrderOf(empty), Ids{});
            EXPECT_EQ(OrderOf(single), Ids{1});
        }
    }
    // With nothing to show, ExtractPage reports 0 records and PageOf reports -1 for "not found".
    EXPECT_EQ(empty.ExtractPage(0, 24, 1), 0u);
    EXPECT_EQ(empty.PageOf(0, 24, 1), -1);
}

TEST(PictureRecordList, KeysOutsideTheElevenDoNothing)
{
    PictureRecordList list;
    Fill(list, {Named(MakePicture(1), "b"), Named(MakePicture(2), "a")});
    // 0, -1 and 12 lie outside the range the test name calls the eleven.
    for (const int key : {0, -1, 12})
    {
        list.SortBy(key, true);
        EXPECT_EQ(OrderOf(list), (Ids{1, 2}));
        // A rejected key leaves the order at kSortTaskOrder, and the list still reports that a
        // sort is pending.
        EXPECT_EQ(list.CurrentOrder().key, kSortTaskOrder);
        EXPECT_TRUE(list.NeedsSort());
    }
}

TEST(PictureRecordList, RemovedRecordsKeepTheirPlaceButAreNeverShownOrCounted)
{
    std::vector<PictureRecord> pictures;
    for (std::uint32_t id = 1; id <= 7; ++id)
        pictures.push_back(Named(WithState(MakePicture(id), id % 3 == 0 ? kPictureRemoved : kPictureNormal),
                                 std::string(1, static_cast<char>('h' - id))));
    PictureRecordList list;
    Fill(list, pictures);
    list.SortBy(kSortName, true);
    EXPECT_EQ(OrderOf(list), (Ids{7, 6, 5, 4, 3, 2, 1}));
    // Only the removed records 3 and 6 drop out of the count, leaving 5.
    EXPECT_EQ(list.VisibleCount(), 5u);

    struct PageCase
    {
        std::int64_t page;
        Ids ids;
    };
    // The visible order 7, 5, 4, 2, 1 in pages of two is {7,5}, {4,2}, {1}. Page 4, page 1000000
    // and page 0 all yield nothing.
    const PageCase pages[] = {{1, {7, 5}}, {2, {4, 2}}, {3, {1}}, {4, {}}, {1000000, {}}, {0, {}}};
    for (const PageCase& c : pages)
    {
        EXPECT_EQ(list.ExtractPage(0, 2, c.page), c.ids.size()) << "page " << c.page;
        EXPECT_EQ(IdsOf(list.Page()), c.ids) << "page " << c.page;
    }
    // Here the third argument is an id: 5 sits on page 1 and 2 on page 2. Removed 6 and absent 99
    // give -1.
    EXPECT_EQ(list.PageOf(0, 2, 5), 1);
    EXPECT_EQ(list.PageOf(0, 2, 2), 2);
    EXPECT_EQ(list.PageOf(0, 2, 6), -1);
    EXPECT_EQ(list.PageOf(0, 2, 99), -1);
    EXPECT_EQ(list.LastOfPage(0, 2, 2)->id, 2u);
    // Page 3 holds only id 1 in a page of two, and the test expects no record for it.
    EXPECT_FALSE(list.LastOfPage(0, 2, 3));

    // Checking a picture leaves the count; removing one takes it out.
    PictureRecord changed = *list.FindById(4);
    // The copy is edited and handed back through Update, so the stored record changes only through
    // that call.
    changed.state = kPictureRemoved;
    ASSERT_TRUE(list.Update(changed));
    EXPECT_EQ(list.VisibleCount(), 4u);
    EXPECT_EQ(list.ExtractPage(0, 2, 2), 2u);
    // With 4 removed, the visible order is 7, 5, 2, 1, so page 2 is {2, 1}.
    EXPECT_EQ(IdsOf(list.Page()), (Ids{2, 1}));
}

TEST(PictureRecordList, SelectingATaskGroupsItsPicturesInKeyOrder)
{
    auto picture = [](std::uint32_t id, std::int32_t task, std::int32_t size)
    {
        PictureRecord p = MakePicture(id, task);
        p.size = size;
        return p;
    };
    PictureRecordList list;
    Fill(list, {picture(1, 3, 30), picture(2, 1, 10), picture(3, 3, 5), picture(4, 2, 20), picture(5, 1, 1)});
    list.SortBy(kSortSize, false);
    // Descending size is 30(1), 20(4), 10(2), 5(3), 1(5).
    EXPECT_EQ(OrderOf(list), (Ids{1, 4, 2, 3, 5}));
    list.SelectTask(3);
    // Selecting groups records by ascending task: task 1 {2,5}, task 2 {4}, task 3 {1,3}. Each
    // group keeps the size order inside it.
    EXPECT_EQ(OrderOf(list), (Ids{2, 5, 4, 1, 3}));
    // The count covers only task 3's two records.
    EXPECT_EQ(list.VisibleCount(), 2u);
    EXPECT_EQ(list.ExtractPage(3, 10, 1), 2u);
    EXPECT_EQ(IdsOf(list.Page()), (Ids{1, 3}));
    // No record belongs to task 7, so the page is empty.
    EXPECT_EQ(list.ExtractPage(7, 10, 1), 0u);
    // With one record per page, id 3 is second in task 3's run and so on page 2. It is not in task
    // 1 at all.
    EXPECT_EQ(list.PageOf(3, 1, 3), 2);
    EXPECT_EQ(list.PageOf(1, 1, 3), -1);

    // Switching tasks, or back to all, does not re-sort.
    list.SelectTask(1);
    list.SelectTask(0);
    EXPECT_EQ(OrderOf(list), (Ids{2, 5, 4, 1, 3}));
    EXPECT_EQ(list.VisibleCount(), 5u);

    // A sort while a task is shown keeps the grouping.
    list.SelectTask(2);
    list.SortBy(kSortSize, true);
    // Ascending size within the groups gives task 1 {5(1), 2(10)}, task 2 {4}, task 3 {3(5),
    // 1(30)}.
    EXPECT_EQ(OrderOf(list), (Ids{5, 2, 4, 3, 1}));
    EXPECT_EQ(list.CurrentOrder(), (PictureRecordList::Order{kSortSize, true}));
}

TEST(PictureRecordList, SelectingAgainAfterAnAppendResortsAndRegroups)
{
    auto picture = [](std::uint32_t id, std::int32_t task, std::int32_t size)
    {
        PictureRecord p = MakePicture(id, task);
        p.size = size;
        return p;
    };
    PictureRecordList list;
    Fill(list, {picture(1, 3, 30), picture(2, 1, 10), picture(3, 3, 5)});
    list.SortBy(kSortSize, true);
    list.SelectTask(3);
    // Ascending size is 3, 2, 1. Grouping then puts task 1's 2 before task 3's 3 and 1.
    EXPECT_EQ(OrderOf(list), (Ids{2, 3, 1}));
    list.Append(picture(4, 1, 1));
    list.Append(picture(5, 3, 20));
    EXPECT_TRUE(list.NeedsSort());
    // The count already includes appended 5 (task 3), although the record sits outside the grouped
    // run.
    EXPECT_EQ(list.VisibleCount(), 3u);
    // Until the next selection the appended pictures sit at the end, outside the task's run.
    EXPECT_EQ(list.ExtractPage(3, 10, 1), 2u);
    list.SelectTask(3);
    EXPECT_FALSE(list.NeedsSort());
    // The re-sort and regroup give task 1 {4(1), 2(10)} and task 3 {3(5), 5(20), 1(30)}.
    EXPECT_EQ(OrderOf(list), (Ids{4, 2, 3, 5, 1}));
    EXPECT_EQ(list.ExtractPage(3, 10, 1), 3u);
    EXPECT_EQ(IdsOf(list.Page()), (Ids{3, 5, 1}));
}

TEST(PictureRecordList, WithoutAKeyTheOrderIsTheTaskOrder)
{
    PictureRecordList list;
    Fill(list, {MakePicture(1, 2), MakePicture(2, 1), MakePicture(3, 2)});
    // Before any selection, the order is the append order.
    EXPECT_EQ(OrderOf(list), (Ids{1, 2, 3}));
    list.SelectTask(0);
    // Grouping by task puts 2 (task 1) ahead of 1 and 3 (task 2), which keep their append order.
    EXPECT_EQ(OrderOf(list), (Ids{2, 1, 3}));
}

TEST(PictureRecordList, NameInUseComparesTheFirst22Characters)
{
    PictureRecordList list;
    Fill(list, {Saved(MakePicture(1), "A\\Bq3xR8kZtYw2mN0pLc5d.jpg"),
                Saved(WithState(MakePicture(2), kPictureRemoved), "c\\short.gif")});
    struct Case
    {
        std::string name;
        bool inUse;
    };
    // The first 22 characters of record 1's name end at "5d". A different extension, or none,
    // still counts as in use, while a change within those 22 does not. The removed record 2 still
    // counts, but "c\\short.gifx" differs from it within 22 characters.
    const Case cases[] = {
        {"A\\Bq3xR8kZtYw2mN0pLc5d.jpg", true},
        {"A\\Bq3xR8kZtYw2mN0pLc5d.png", true},
        {"A\\Bq3xR8kZtYw2mN0pLc5d", true},
        {"A\\Bq3xR8kZtYw2mN0pLc5e.jpg", false},
        {"B\\Bq3xR8kZtYw2mN0pLc5d.jpg", false},
        {"c\\short.gif", true},
        {"c\\short.gifx", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.NameInUse(c.name), c.inUse) << c.name;

    PictureRecord renamed = *list.FindById(1);
    CopyToField(renamed.savedName, "Z\\Bq3xR8kZtYw2mN0pLc5d.jpg");
    // After Update, the old saved name is free and the new one is taken.
    ASSERT_TRUE(list.Update(renamed));
    EXPECT_FALSE(list.NameInUse("A\\Bq3xR8kZtYw2mN0pLc5d.jpg"));
    EXPECT_TRUE(list.NameInUse("Z\\Bq3xR8kZtYw2mN0pLc5d.jpg"));
    list.Clear();
    // Clear drops every record, so no name stays in use.
    EXPECT_FALSE(list.NameInUse("Z\\Bq3xR8kZtYw2mN0pLc5d.jpg"));
}

TEST(PictureRecordList, UpdateFindsTheRecordByTaskAndId)
{
    PictureRecordList list;
    Fill(list, {MakePicture(1, 1), MakePicture(2, 1)});
    PictureRecord other = MakePicture(2, 5);
    CopyToField(other.notes, "other task");
    // Id 2 exists only under task 1, so the same id under task 5 is not found. Id 9 is absent.
    EXPECT_FALSE(list.Update(other));
    EXPECT_FALSE(list.Update(MakePicture(9, 1)));
    PictureRecord same = MakePicture(2, 1);
    CopyToField(same.notes, "edited");
    ASSERT_TRUE(list.Update(same));
    EXPECT_STREQ(list.FindById(2)->notes, "edited");
}

TEST(RememberedOrder, EachViewKeepsItsOwnKeyAndDirection)
{
    TempDir dir;
    IniSettingsStore settings(dir / "Fotorake.conf");
    // With nothing stored yet, the Pictures view defaults to downloaded ascending.
    EXPECT_EQ(LoadRememberedOrder(settings, PictureView::Pictures), (PictureRecordList::Order{kSortDownloaded, true}));
    StoreRememberedOrder(settings, PictureView::Pictures, {kSortName, false});
    StoreRememberedOrder(settings, PictureView::Search, {kSortWidth, false});
    // The Pictures view uses SORTCOLUMN and SORTTYPE. kSortName is written as "1", and a
    // descending direction as "0".
    EXPECT_EQ(settings.GetString("DEFAULT", "SORTCOLUMN", ""), "1");
    EXPECT_EQ(settings.GetString("DEFAULT", "SORTTYPE", ""), "0");
    // Keys 8 and above are remembered as ascending.
    EXPECT_EQ(settings.GetString("DEFAULT", "S_SORTCOLUMN", ""), "8");
    EXPECT_EQ(settings.GetString("DEFAULT", "S_SORTTYPE", ""), "1");
    EXPECT_EQ(LoadRememberedOrder(settings, PictureView::Pictures), (PictureRecordList::Order{kSortName, false}));
    // The Search view reads back ascending, as stored, and not as it was passed in.
    EXPECT_EQ(LoadRememberedOrder(settings, PictureView::Search), (PictureRecordList::Order{kSortWidth, true}));
}
