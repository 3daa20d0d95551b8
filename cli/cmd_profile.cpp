/*
 * Lists, adds, changes and removes the profiles kept in the profile file. RunProfile loads the
 * profile list and dispatches on the action word. add, set and remove change the list in memory
 * and then write it back through SaveProfiles. Before a removal, the projects that may name the
 * profile are opened so that RemoveProfileChecked can look at their records.
 */
#include <filesystem>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/listing.h"
#include "cli/profile_fields.h"
#include "model/profile_commands.h"
#include "model/profile_list.h"
#include "model/project_records.h"
#include "model/remembered_project.h"

namespace fotorake
{

namespace
{
// Each profile is printed as its id followed by each field of ProfileFields in order. JSON keeps
// numeric fields as numbers, while the tab-separated form writes every field as text through
// ListingCell, after a header line of field names.
int ListProfiles(CliContext& context, const ProfileList& profiles)
{
    if (context.format == OutputFormat::Json)
    {
        JsonWriter json;
        json.BeginArray();
        for (const auto& profile : profiles.Records())
        {
            json.BeginObject().Field("id", profile.id);
            for (const auto& field : ProfileFields())
            {
                if (field.kind == ProfileField::Kind::Text)
                    json.Field(field.name, ProfileFieldText(profile, field));
                else
                    json.Field(field.name, ProfileFieldNumber(profile, field));
            }
            json.EndObject();
        }
        json.EndArray();
        *context.out << json.Text() << '\n';
        return kExitOk;
    }
    *context.out << "id";
    for (const auto& field : ProfileFields())
        *context.out << '\t' << field.name;
    *context.out << '\n';
    for (const auto& profile : profiles.Records())
    {
        *context.out << profile.id;
        for (const auto& field : ProfileFields())
            *context.out << '\t' << ListingCell(ProfileFieldText(profile, field));
        *context.out << '\n';
    }
    return kExitOk;
}

int SaveProfiles(CliContext& context, ProfileList& profiles)
{
    // A zero return from SaveProfiles is taken as a failed write.
    if (profiles.SaveProfiles(context.profileFile) == 0)
        return context.Fail("Can't write the profile file " + context.profileFile.string());
    return kExitOk;
}

// Applies every FIELD=VALUE; an empty result or the first error.
std::string ApplyFields(ProfileRecord& profile, const std::vector<std::string>& assignments)
{
    // Fields are set in the order given, so a later assignment to the same field wins. On an
    // error, the earlier ones are already on the record, which both callers then discard.
    for (const auto& assignment : assignments)
    {
        if (auto error = SetProfileField(profile, assignment); !error.empty())
            return error;
    }
    return {};
}

int AddProfile(CliContext& context, ProfileList& profiles, std::vector<std::string> words)
{
    auto profile = NewProfileTemplate(profiles);
    if (!profile)
        return context.Fail("Sorry, can't make a new profile; perhaps memory is low.");
    // A first word without '=' is taken as the name, so "add Holiday x=1" sets name=Holiday before
    // x=1.
    if (!words.empty() && words.front().find('=') == std::string::npos)
    {
        if (auto error = SetProfileField(*profile, "name=" + words.front()); !error.empty())
            return context.Usage(error);
        words.erase(words.begin());
    }
    if (auto error = ApplyFields(*profile, words); !error.empty())
        return context.Usage(error);
    const std::int32_t id = profiles.AddProfile(*profile);
    // A negative id means the add failed. The file is written only after a successful add, and the
    // id is printed only after a successful write.
    if (id < 0)
        return context.Fail("Sorry, can't make a new profile; perhaps memory is low.");
    if (const int status = SaveProfiles(context, profiles); status != kExitOk)
        return status;
    PrintNewId(context, id);
    return kExitOk;
}

int SetProfile(CliContext& context, ProfileList& profiles, std::int32_t id, const std::vector<std::string>& words)
{
    if (words.empty())
        return context.Usage("profile set needs at least one FIELD=VALUE");
    const ProfileRecord* found = profiles.FindProfile(id);
    if (found == nullptr)
        return context.Fail("No profile with id " + std::to_string(id) + ".");
    // The fields are applied to a copy, so a bad FIELD=VALUE leaves the stored profile unchanged;
    // UpdateProfile then stores the edited copy.
    ProfileRecord profile = *found;
    if (auto error = ApplyFields(profile, words); !error.empty())
        return context.Usage(error);
    profiles.UpdateProfile(id, profile);
    return SaveProfiles(context, profiles);
}

// The projects whose records may name a profile: those given, else the one open at the GUI's last exit.
std::vector<std::filesystem::path> ProjectsToCheck(CliContext& context, const std::vector<std::string>& given)
{
    std::vector<std::filesystem::path> paths(given.begin(), given.end());
    if (paths.empty())
    {
        // With no --project, the remembered recent project is checked only if it still exists;
        // otherwise the check runs against no projects.
        const std::filesystem::path recent = RememberedProject::Read(*context.settings).recent;
        std::error_code ignored;
        if (!recent.empty() && std::filesystem::exists(recent, ignored))
            paths.push_back(recent);
    }
    return paths;
}

int RemoveProfile(CliContext& context, ProfileList& profiles, std::int32_t id,
                  const std::vector<std::string>& projectFiles)
{
    // All projects are opened into the vector before any pointers are taken, because emplace_back
    // can move earlier elements and leave older pointers dangling.
    std::vector<ProjectRecords> projects;
    for (const auto& path : ProjectsToCheck(context, projectFiles))
    {
        ProjectRecords& project = projects.emplace_back();
        // Any project that can't be opened stops the removal, so the profile is not removed
        // without every listed project having been checked.
        if (project.OpenProjectFile(path, *context.prompter) == 0)
            return context.Fail("Can't open project " + path.string() + " to see whether it uses the profile.");
    }
    std::vector<const ProjectRecords*> checked;
    for (const auto& project : projects)
        checked.push_back(&project);
    switch (RemoveProfileChecked(profiles, checked, id, std::nullopt, *context.prompter))
    {
    case ProfileRemoval::Removed:
        return SaveProfiles(context, profiles);
    case ProfileRemoval::IsRoot:
        return context.Fail("The root profile can't be removed.");
    case ProfileRemoval::NotFound:
        return context.Fail("No profile with id " + std::to_string(id) + ".");
    // InUse and SelectedInEditor end in kExitFailed without a message of this function's own.
    case ProfileRemoval::InUse:
    case ProfileRemoval::SelectedInEditor:
        break;
    }
    return kExitFailed;
}

// Turns text into an int32 profile id; missing text, text that isn't an integer, or a value
// outside int32 gives nullopt, while negative values pass.
std::optional<std::int32_t> ProfileId(const std::optional<std::string>& text)
{
    const auto value = text ? ParseInteger(*text) : std::nullopt;
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}
} // namespace

int RunProfile(CliContext& context, Args& args)
{
    // --project may be given several times and is accepted only with the remove action.
    const auto projectFiles = args.TakeValues("--project");
    const auto action = args.TakePositional();
    if (!action)
        return context.Usage("profile needs list, add, set or remove");
    if (!projectFiles.empty() && *action != "remove")
        return context.Usage("--project belongs to profile remove");
    ProfileList profiles;
    profiles.LoadProfilesOrBuiltIn(context.profileFile);

    if (*action == "list" || *action == "add")
    {
        // list and add both take all remaining positionals; list rejects any, and add reads them
        // as an optional name followed by FIELD=VALUE words.
        auto words = args.TakeAllPositionals();
        if (const auto leftover = args.Leftover(); !leftover.empty() || (*action == "list" && !words.empty()))
            return context.Usage(leftover.empty() ? "profile list takes no arguments" : leftover);
        return *action == "list" ? ListProfiles(context, profiles) : AddProfile(context, profiles, std::move(words));
    }
    if (*action == "set" || *action == "remove")
    {
        // The id is taken before the remaining words, and leftover options are reported before a
        // missing or invalid id.
        const auto id = ProfileId(args.TakePositional());
        const auto words = args.TakeAllPositionals();
        if (const auto leftover = args.Leftover(); !leftover.empty())
            return context.Usage(leftover);
        if (!id)
            return context.Usage("profile " + *action + " needs a profile id");
        if (*action == "set")
            return SetProfile(context, profiles, *id, words);
        // remove takes only the id; any further positional is a usage error.
        if (!words.empty())
            return context.Usage("profile remove takes one id");
        return RemoveProfile(context, profiles, *id, projectFiles);
    }
    return context.Usage("unknown profile action: " + *action);
}

} // namespace fotorake
