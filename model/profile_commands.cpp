/*
 * Carries out the profile commands on a ProfileList: building a new profile from the first record,
 * renaming one through a copy, and removing one only after the root, the projects' records and the
 * editor's selection have each been checked, with a message for the refusals that show one.
 */
#include "model/profile_commands.h"

#include <string>

#include "model/profile_list.h"
#include "model/project_records.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "platform/user_text.h"

namespace fotorake
{

std::optional<ProfileRecord> NewProfileTemplate(const ProfileList& profiles)
{
    if (profiles.RecordCount() == 0)
        return std::nullopt;
    ProfileRecord profile = profiles.Records()[0];
    // The counter is widened to 64 bits before adding 1 so it cannot overflow; a counter of 7
    // gives "new profile 8".
    const std::string name = "new profile " + std::to_string(std::int64_t{profiles.IdCounter()} + 1);
    CopyToField(profile.name, name);
    profile.id = 1;
    return profile;
}

int RenameProfile(ProfileList& profiles, std::int32_t id, std::string_view name)
{
    const ProfileRecord* found = profiles.FindProfile(id);
    if (found == nullptr)
        return 0;
    ProfileRecord renamed = *found;
    CopyToField(renamed.name, name);
    return profiles.UpdateProfile(id, renamed);
}

ProfileRemoval RemoveProfileChecked(ProfileList& profiles, std::span<const ProjectRecords* const> projects,
                                    std::int32_t id, std::optional<std::int32_t> editorSelection, Prompter& prompter)
{
    const ProfileRecord* found = profiles.FindProfile(id);
    // Id 0 and the first record's address both mark the root, tested before NotFound, so id 0 is
    // IsRoot even when no record has it.
    if (id == 0 || (found != nullptr && found == profiles.Records().data()))
        return ProfileRemoval::IsRoot;
    if (found == nullptr)
        return ProfileRemoval::NotFound;
    for (const ProjectRecords* project : projects)
    {
        const auto records = project->Records();
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            if (records[i].options.profile != id)
                continue;
            // Position 0 is the project's root record, whose message carries no name; any other
            // record's name is passed into the message.
            if (i == 0)
                prompter.ShowMessage(user_text::kProfileUsedByDefault);
            else
                prompter.ShowMessage(UserText(user_text::kProfileUsedByTask, {FieldText(records[i].name)}));
            // The first match ends the search, so at most one message is shown.
            return ProfileRemoval::InUse;
        }
    }
    // An empty optional never equals an id, so having no editor selection never refuses.
    if (editorSelection == id)
    {
        prompter.ShowMessage(user_text::kProfilePerhapsUsed);
        return ProfileRemoval::SelectedInEditor;
    }
    profiles.RemoveProfile(id);
    return ProfileRemoval::Removed;
}

} // namespace fotorake
