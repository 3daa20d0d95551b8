#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/profile_record.h"

namespace fotorake
{

class ProfileList;
class ProjectRecords;
class Prompter;

// The record sequences behind the profile commands of the project window, without the window.

// A new profile before it is added: a byte copy of the root profile named "new profile N" with N the
// id it will get, with id 1 so that AddProfile hands out the next id. None when the list is empty.
[[nodiscard]] std::optional<ProfileRecord> NewProfileTemplate(const ProfileList& profiles);

// Renames a profile, cutting the name to its field. 1, or 0 when no profile has that id.
int RenameProfile(ProfileList& profiles, std::int32_t id, std::string_view name);

enum class ProfileRemoval
{
    Removed,
    IsRoot,           // the root profile is never removed; nothing is shown
    NotFound,         // nothing is shown
    InUse,            // the message naming the user was shown
    SelectedInEditor, // the site-options editor has it selected; the message was shown
};

// Removes a profile unless a refusal applies, in this order: the root profile; a record of one of the
// projects (root record first) that names it; the profile the site-options editor has selected.
[[nodiscard]] ProfileRemoval RemoveProfileChecked(ProfileList& profiles,
                                                  std::span<const ProjectRecords* const> projects, std::int32_t id,
                                                  std::optional<std::int32_t> editorSelection, Prompter& prompter);

} // namespace fotorake
