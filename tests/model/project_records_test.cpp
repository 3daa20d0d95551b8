/*
 * Tests the in-memory task list of ProjectRecords. Ids come from a counter that only grows, the
 * root record keeps id 0, and the dirty flag changes only on real changes. UpdateTask compares
 * records field by field, not as raw bytes, so bytes after a text terminator or in padding don't
 * count as a change. A real field change replaces the whole stored record, padding included.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "model/project_records.h"
#include "model/task_defaults.h"
#include "platform/text_field.h"

using namespace fotorake;

namespace
{
TaskRecord TaskNamed(const char* name)
{
    TaskRecord task = NewProjectRootRecord();
    // AddTask replaces this id with one from the counter, as the 1, 2, 3 sequence in the first
    // test shows, so the value only needs to be non-zero.
    task.id = 1;
    CopyToField(task.name, name);
    return task;
}
} // namespace

TEST(ProjectRecordsTasks, IdsComeFromTheCounterAndAreNeverReused)
{
    ProjectRecords project;
    project.NewProject();
    EXPECT_EQ(project.AddTask(TaskNamed("a")), 1);
    EXPECT_EQ(project.AddTask(TaskNamed("b")), 2);
    // RemoveTask returns the id it removed; the number is not given out again, so the next task
    // gets 3.
    EXPECT_EQ(project.RemoveTask(2), 2);
    EXPECT_EQ(project.AddTask(TaskNamed("c")), 3);
    EXPECT_EQ(project.IdCounter(), 3u);
    ASSERT_EQ(project.RecordCount(), 3u);
    // Records keep their order: root first, then ids 1 and 3.
    EXPECT_EQ(project.Records()[0].id, 0u);
    EXPECT_EQ(project.Records()[2].id, 3u);
    EXPECT_STREQ(project.FindTask(3)->name, "c");
    EXPECT_EQ(project.FindTask(2), nullptr);
}

TEST(ProjectRecordsTasks, RecordWithIdZeroKeepsItAndLeavesTheCounter)
{
    ProjectRecords project;
    TaskRecord root = NewProjectRootRecord();
    // An id of 0 is kept as given and the counter stays at 0, yet the project still becomes dirty.
    EXPECT_EQ(project.AddTask(root), 0);
    EXPECT_EQ(project.IdCounter(), 0u);
    EXPECT_TRUE(project.IsDirty());
}

TEST(ProjectRecordsTasks, NewProjectHoldsOnlyTheRootRecordAndIsClean)
{
    ProjectRecords project;
    static_cast<void>(project.AddTask(TaskNamed("old")));
    // NewProject drops the old task, resets the counter and clears the dirty flag.
    project.NewProject();
    ASSERT_EQ(project.RecordCount(), 1u);
    EXPECT_STREQ(project.Records()[0].name, "New Project");
    EXPECT_EQ(project.IdCounter(), 0u);
    EXPECT_FALSE(project.IsDirty());
}

TEST(ProjectRecordsTasks, RemovingAnUnknownIdChangesNothing)
{
    ProjectRecords project;
    project.NewProject();
    // -1 for an unknown id; the count and the dirty flag stay as they were.
    EXPECT_EQ(project.RemoveTask(7), -1);
    EXPECT_EQ(project.RecordCount(), 1u);
    EXPECT_FALSE(project.IsDirty());
}

TEST(ProjectRecordsTasks, UpdateIgnoresBytesAfterTextTerminatorsAndPadding)
{
    // Each change lies past a text field's terminator (every text of the root record but its name is
    // empty) or in padding.
    const std::size_t hiddenOffsets[] = {
        4 + 12,          // name, past "New Project" and its NUL
        68 + 5,          // url
        1112 + 3,        // reserved text
        1368 + 6 + 1,    // account
        1368 + 38 + 1,   // password
        1368 + 70 + 9,   // page include
        1368 + 582 + 9,  // page exclude
        1368 + 1094 + 9, // picture include
        1368 + 1606 + 9, // picture exclude
        1368 + 2127,     // options padding
        3497,            // record padding
    };
    // Each offset gets a fresh project, so one hidden change can't mask another; UpdateTask still
    // returns 1 because id 0 exists.
    for (const std::size_t offset : hiddenOffsets)
    {
        ProjectRecords project;
        project.NewProject();
        TaskRecord changed = project.Records()[0];
        reinterpret_cast<unsigned char*>(&changed)[offset] = 'x';
        EXPECT_EQ(project.UpdateTask(0, changed), 1);
        EXPECT_FALSE(project.IsDirty()) << "offset " << offset;
    }
}

TEST(ProjectRecordsTasks, UpdateWithAChangedFieldReplacesTheWholeRecord)
{
    struct Change
    {
        const char* what;
        void (*apply)(TaskRecord&);
    };
    const Change changes[] = {
        {"reserved number", [](TaskRecord& t) { t.reserved[4] = 9; }},
        {"reserved text", [](TaskRecord& t) { CopyToField(t.reservedText, "x"); }},
        {"levels", [](TaskRecord& t) { t.options.levels = 2; }},
        {"reserved flag", [](TaskRecord& t) { t.options.reservedFlag2 = 1; }},
        {"originals only", [](TaskRecord& t) { t.options.originalsOnly = 1; }},
        {"state", [](TaskRecord& t) { t.state = 1; }},
        {"name", [](TaskRecord& t) { CopyToField(t.name, "New Projec"); }},
    };
    for (const auto& change : changes)
    {
        ProjectRecords project;
        project.NewProject();
        TaskRecord changed = project.Records()[0];
        change.apply(changed);
        // The padding is changed as well; the memcmp below shows it is copied along with the
        // changed field.
        std::memset(changed.padding, 7, sizeof changed.padding);
        EXPECT_EQ(project.UpdateTask(0, changed), 1);
        EXPECT_TRUE(project.IsDirty()) << change.what;
        EXPECT_EQ(std::memcmp(&project.Records()[0], &changed, sizeof changed), 0) << change.what;
    }
}

TEST(ProjectRecordsTasks, UpdateOfAnUnknownIdReturnsZero)
{
    ProjectRecords project;
    project.NewProject();
    // 0 for an unknown id, unlike the -1 that RemoveTask returns.
    EXPECT_EQ(project.UpdateTask(5, TaskNamed("x")), 0);
    EXPECT_FALSE(project.IsDirty());
}
