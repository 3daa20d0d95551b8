/*
 * Tests the task commands over a ProjectRecords: making a new task from the root record, deciding
 * whether clipboard text prefills an address, renaming, enabling and disabling, and removing after
 * a confirmation. Most tests start from ProjectWithTwoTasks, whose root record at index 0 holds
 * non-default options and whose tasks 1 and 2 are made from NewTaskTemplate after those options
 * are set. Removal is driven by a ScriptedPrompter whose queued answers are the user's replies,
 * and by a callback that records which task ids had pictures deleted.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "model/project_records.h"
#include "model/task_commands.h"
#include "platform/text_field.h"
#include "tests/support/scripted_prompter.h"

using namespace fotorake;

namespace
{
// A project whose root record carries non-default options, with tasks 1 and 2.
ProjectRecords ProjectWithTwoTasks()
{
    ProjectRecords project;
    project.NewProject();
    TaskRecord root = project.Records()[0];
    root.options.profile = 5;
    CopyToField(root.options.account, "me");
    CopyToField(root.options.password, "secret");
    CopyToField(root.options.pictureExclude, "thumb");
    root.options.levels = 2;
    root.options.pageScope = 1;
    // A reserved byte is set too, so the byte comparison in the new-task test shows that the whole
    // root record is copied, not just its named fields.
    root.reserved[0] = 42;
    project.UpdateTask(0, root);
    for (int i = 0; i < 2; ++i)
        static_cast<void>(project.AddTask(*NewTaskTemplate(project)));
    return project;
}
} // namespace

TEST(TaskCommands, NewTaskIsAByteCopyOfTheRootWithTheNextIdInItsName)
{
    ProjectRecords project = ProjectWithTwoTasks();
    // After task 2 is removed the template is still named "new task 3" and AddTask still returns
    // 3, so a removed id is not reused, while the template's own id field holds 1.
    project.RemoveTask(2);
    const auto task = NewTaskTemplate(project);
    ASSERT_TRUE(task.has_value());
    EXPECT_STREQ(task->name, "new task 3");
    EXPECT_EQ(task->id, 1u);
    TaskRecord expected = project.Records()[0];
    // The expected record is the root with only name and id overwritten, so memcmp over the whole
    // struct proves every other byte came across unchanged.
    std::memcpy(expected.name, task->name, sizeof expected.name);
    expected.id = 1;
    EXPECT_EQ(std::memcmp(&*task, &expected, sizeof expected), 0) << "options, account, filters, levels copied";
    EXPECT_EQ(project.AddTask(*task), 3);
}

TEST(TaskCommands, NewTaskNeedsARootRecord)
{
    // A ProjectRecords without NewProject has no root record, so no template can be made.
    EXPECT_FALSE(NewTaskTemplate(ProjectRecords()).has_value());
}

TEST(TaskCommands, ClipboardPrefillsOnlyAnAddressStartingWithHttp)
{
    const std::pair<const char*, bool> cases[] = {
        {"  HTTP://EXAMPLE.COM/ ", true},
        {"https://a", true},
        {"\thttp", true},
        {"ftp://host/", false},
        {"htt", false},
        {"", false},
        {"  hTtPx", true},
        {"see http://a", false},
    };
    for (const auto& [text, prefills] : cases)
        EXPECT_EQ(ClipboardHoldsAddress(text), prefills) << '"' << text << '"';
}

TEST(TaskCommands, RenameCutsAtACharacterBoundary)
{
    ProjectRecords project = ProjectWithTwoTasks();
    // 62 ASCII letters and a two-byte character: the character would end past the field's 63 bytes.
    const std::string name = std::string(62, 'a') + "\xC3\xA9" + "tail";
    // Returns 1 for a renamed record and 0 for an unknown id; the cut drops the whole two-byte
    // character instead of keeping its first byte.
    EXPECT_EQ(RenameTask(project, 1, name), 1);
    EXPECT_EQ(std::string(project.FindTask(1)->name), std::string(62, 'a'));
    // Id 0 is the root record, and unlike a state change a rename is allowed on it.
    EXPECT_EQ(RenameTask(project, 0, "Holiday"), 1);
    EXPECT_STREQ(project.Records()[0].name, "Holiday");
    EXPECT_EQ(RenameTask(project, 9, "x"), 0);
}

TEST(TaskCommands, EnableAndDisableAllLeaveTheRootAndRunningTasksAlone)
{
    ProjectRecords project = ProjectWithTwoTasks();
    const std::uint32_t running[] = {2};
    // Task 2 is listed as running, so only task 1 changes, and the root keeps state 0.
    SetAllTasksState(project, 1, running);
    EXPECT_EQ(project.FindTask(1)->state, 1);
    EXPECT_EQ(project.FindTask(2)->state, 0);
    EXPECT_EQ(project.Records()[0].state, 0);
    SetAllTasksState(project, 1);
    EXPECT_EQ(project.FindTask(2)->state, 1);
    EXPECT_EQ(SetTaskState(project, 1, 0), 1);
    EXPECT_EQ(project.FindTask(1)->state, 0);
    // SetTaskState refuses the root and returns 0.
    EXPECT_EQ(SetTaskState(project, 0, 1), 0);
    EXPECT_EQ(project.Records()[0].state, 0);
}

TEST(TaskCommands, RemoveAsksThenDeletesPicturesThenRemoves)
{
    ProjectRecords project = ProjectWithTwoTasks();
    ScriptedPrompter prompter;
    std::vector<std::uint32_t> deleted;
    bool picturesGone = false;
    const auto deletePictures = [&](std::uint32_t id)
    {
        deleted.push_back(id);
        return picturesGone;
    };

    // With no queued answer the prompter declines, so the callback is never called.
    EXPECT_EQ(RemoveTaskAsked(project, 1, prompter, deletePictures), TaskRemoval::Declined);
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0], "Are you sure you want to remove this task and its pictures?");
    EXPECT_TRUE(deleted.empty());

    prompter.answers = {true};
    // The callback is called but returns false, so the task stays and the result is
    // PicturesRemained.
    EXPECT_EQ(RemoveTaskAsked(project, 1, prompter, deletePictures), TaskRemoval::PicturesRemained);
    EXPECT_NE(project.FindTask(1), nullptr);

    picturesGone = true;
    prompter.answers = {true};
    EXPECT_EQ(RemoveTaskAsked(project, 1, prompter, deletePictures), TaskRemoval::Removed);
    EXPECT_EQ(project.FindTask(1), nullptr);
    // Both confirmed attempts asked for task 1's pictures to be deleted: the one that failed and
    // the one that removed it.
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{1, 1}));

    prompter.answers = {true, true};
    EXPECT_EQ(RemoveTaskAsked(project, 0, prompter, deletePictures), TaskRemoval::IsRoot);
    EXPECT_EQ(RemoveTaskAsked(project, 7, prompter, deletePictures), TaskRemoval::NotFound);
    // The root and unknown ids return before any picture deletion, leaving the root and task 2.
    EXPECT_EQ(deleted.size(), 2u) << "no pictures deleted for a record that stays";
    EXPECT_EQ(project.RecordCount(), 2u);
}
