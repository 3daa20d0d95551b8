/*
 * Tests the profile commands that work over a ProfileList and the ProjectRecords that refer to
 * profiles by id: making a new profile from a template, renaming, and removal with its refusals.
 * ListWithThreeProfiles builds the built-in root plus three template profiles with ids 0 to 3, and
 * ProjectUsing makes a project whose root task and one task named "walls" use chosen profile ids.
 * ScriptedPrompter collects the messages the commands would show the user.
 */
#include <gtest/gtest.h>

#include "model/profile_commands.h"
#include "model/profile_defaults.h"
#include "model/profile_list.h"
#include "model/project_records.h"
#include "model/task_commands.h"
#include "platform/text_field.h"
#include "tests/support/scripted_prompter.h"

using namespace fotorake;

namespace
{
ProfileList ListWithThreeProfiles()
{
    ProfileList profiles;
    // The root takes id 0.
    static_cast<void>(profiles.AddProfile(BuiltInRootProfile()));
    for (int i = 0; i < 3; ++i)
        static_cast<void>(profiles.AddProfile(*NewProfileTemplate(profiles)));
    return profiles;
}

// A project whose root record names rootProfile and whose task "walls" names taskProfile.
ProjectRecords ProjectUsing(std::int32_t rootProfile, std::int32_t taskProfile)
{
    ProjectRecords project;
    project.NewProject();
    // Record 0 of a new project is its root task, whose options hold the default profile.
    TaskRecord root = project.Records()[0];
    root.options.profile = rootProfile;
    project.UpdateTask(0, root);
    TaskRecord task = *NewTaskTemplate(project);
    CopyToField(task.name, "walls");
    task.options.profile = taskProfile;
    static_cast<void>(project.AddTask(task));
    return project;
}
} // namespace

TEST(ProfileCommands, NewProfileCopiesTheRootAndIsNamedAfterItsId)
{
    ProfileList profiles = ListWithThreeProfiles();
    ProfileRecord root = profiles.Records()[0];
    root.maxWidth = 800;
    profiles.UpdateProfile(0, root);
    profiles.RemoveProfile(3);
    // Removing id 3 does not free it: the next template is named after id 4 and copies the root's
    // maxWidth of 800.
    const auto profile = NewProfileTemplate(profiles);
    ASSERT_TRUE(profile.has_value());
    EXPECT_STREQ(profile->name, "new profile 4");
    EXPECT_EQ(profile->maxWidth, 800u);
    EXPECT_EQ(profiles.AddProfile(*profile), 4);
    // Earlier profiles keep the names they got.
    EXPECT_STREQ(profiles.Records()[1].name, "new profile 1");
}

TEST(ProfileCommands, RenameCutsTo63Bytes)
{
    ProfileList profiles = ListWithThreeProfiles();
    // A 70-character name is stored as its first 63 characters; an unknown id such as 8 returns 0.
    EXPECT_EQ(RenameProfile(profiles, 2, std::string(70, 'n')), 1);
    EXPECT_EQ(std::string(profiles.FindProfile(2)->name), std::string(63, 'n'));
    EXPECT_EQ(RenameProfile(profiles, 8, "x"), 0);
}

TEST(ProfileCommands, RemovalRefusalsComeInTheirOrderWithTheirMessages)
{
    struct Case
    {
        std::int32_t id;
        std::int32_t rootProfile;
        std::int32_t taskProfile;
        std::optional<std::int32_t> editorSelection;
        ProfileRemoval expected;
        const char* message;
    };
    // The checks run in this order: the root (id 0) first, then an unknown id (9), then use by the
    // project's default options, then use by the task "walls", then selection in the editor. Only
    // id 2 with the editor on 3 is removed.
    const Case cases[] = {
        {0, 0, 0, std::nullopt, ProfileRemoval::IsRoot, nullptr},
        {9, 1, 1, std::nullopt, ProfileRemoval::NotFound, nullptr},
        {2, 2, 2, 2, ProfileRemoval::InUse, "Sorry, can't remove this profile: the project's default options use it."},
        {2, 1, 2, 2, ProfileRemoval::InUse, "Sorry, can't remove this profile: the task 'walls' uses it."},
        {2, 1, 1, 2, ProfileRemoval::SelectedInEditor, "Sorry, can't remove this profile: perhaps a task uses it."},
        {2, 1, 1, 3, ProfileRemoval::Removed, nullptr},
    };
    for (const auto& c : cases)
    {
        ProfileList profiles = ListWithThreeProfiles();
        const ProjectRecords project = ProjectUsing(c.rootProfile, c.taskProfile);
        const ProjectRecords* projects[] = {&project};
        ScriptedPrompter prompter;
        EXPECT_EQ(RemoveProfileChecked(profiles, projects, c.id, c.editorSelection, prompter), c.expected)
            << "profile " << c.id;
        if (c.message != nullptr)
            EXPECT_EQ(prompter.messages, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(prompter.messages.empty());
        // A removal takes the list from 4 records to 3; every refusal leaves all 4.
        EXPECT_EQ(profiles.RecordCount(), c.expected == ProfileRemoval::Removed ? 3u : 4u);
    }
}

TEST(ProfileCommands, FirstRecordIsTheRootWhateverItsId)
{
    ProfileList profiles;
    ProfileRecord odd = BuiltInRootProfile();
    odd.id = 5;
    static_cast<void>(profiles.AddProfile(odd)); // gets id 1 from the counter
    ScriptedPrompter prompter;
    // The root is known by its place as record 0, not by id 0, so id 1 here is refused as IsRoot.
    EXPECT_EQ(RemoveProfileChecked(profiles, {}, 1, std::nullopt, prompter), ProfileRemoval::IsRoot);
    EXPECT_EQ(profiles.RecordCount(), 1u);
}
