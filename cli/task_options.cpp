/*
 * Reads a task's flags into TaskOptionValues, checks the chosen profile against a ProfileList, and
 * copies the given values into a TaskRecord. Each value is optional, so ApplyTo overwrites only
 * what was given. Take returns the first usage error, and CheckProfile returns a message when the
 * profile id cannot be used; it needs the profile list, which Take does not see.
 */
#include "cli/task_options.h"

#include "cli/value_range.h"
#include "model/profile_list.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
constexpr ValueRange kLevelsRange{-1, 999};

// The index is the stored scope code, so "site" is 1; ParseScope and ScopeName both rely on these
// four entries.
const char* const kScopeNames[] = {"directory", "site", "domain", "anywhere"};

std::optional<std::uint8_t> ParseScope(const std::string& text)
{
    for (std::uint8_t code = 0; code < 4; ++code)
    {
        if (text == kScopeNames[code])
            return code;
    }
    return std::nullopt;
}
} // namespace

std::string ScopeName(std::uint8_t scope)
{
    // A code outside the table prints as its number: 7 gives "7".
    return scope < 4 ? kScopeNames[scope] : std::to_string(scope);
}

std::string TaskOptionValues::Take(Args& args, bool allowUrl)
{
    name = args.TakeValue("--name");
    // Without allowUrl, --url is not taken and is left in args.
    if (allowUrl)
        url = args.TakeValue("--url");
    pageInclude = args.TakeValue("--page-include");
    pageExclude = args.TakeValue("--page-exclude");
    pictureInclude = args.TakeValue("--picture-include");
    pictureExclude = args.TakeValue("--picture-exclude");
    account = args.TakeValue("--account");
    sitePasswordFromStdin = args.TakeFlag("--site-password-stdin");
    // Both flags are taken before the check, so neither is left in args.
    const bool noScripts = args.TakeFlag("--no-scripts");
    const bool withScripts = args.TakeFlag("--scripts");
    if (noScripts && withScripts)
        return "--scripts and --no-scripts exclude each other";
    if (noScripts || withScripts)
        scripts = withScripts ? 1 : 0;
    const bool originals = args.TakeFlag("--originals-only");
    const bool previewsToo = args.TakeFlag("--no-originals-only");
    if (originals && previewsToo)
        return "--originals-only and --no-originals-only exclude each other";
    if (originals || previewsToo)
        originalsOnly = originals ? 1 : 0;

    if (const auto text = args.TakeValue("--levels"))
    {
        // The editors take at most three digits; -1 means all levels.
        const auto value = ParseInRange(*text, kLevelsRange);
        // "--levels 1000" fails with the range message and the hint on what -1 and 0 mean.
        if (!value)
            return RangeMessage("--levels", kLevelsRange, *text) + " (-1 all levels, 0 this page only)";
        levels = static_cast<std::int32_t>(*value);
    }
    // Both scope flags share the loop, and each pointer writes straight into its member.
    for (const auto& [flag, scope] :
         {std::pair{"--page-scope", &pageScope}, std::pair{"--picture-scope", &pictureScope}})
    {
        if (const auto text = args.TakeValue(flag))
        {
            *scope = ParseScope(*text);
            if (!*scope)
                return std::string(flag) + " takes directory, site, domain or anywhere, got " + *text;
        }
    }
    if (const auto text = args.TakeValue("--profile"))
    {
        const auto value = ParseInteger(*text);
        // Negative ids and ids above INT32_MAX are refused, so the cast to int32_t keeps the
        // value.
        if (!value || *value < 0 || *value > INT32_MAX)
            return "--profile takes a profile id, got " + *text;
        profile = static_cast<std::int32_t>(*value);
    }
    return {};
}

std::string TaskOptionValues::CheckProfile(const ProfileList& profiles) const
{
    // 0 chooses no profile; the root profile is never offered to a task.
    if (!profile || *profile == 0)
        return {};
    const ProfileRecord* found = profiles.FindProfile(*profile);
    // The first record of Records() is the root profile, recognised by its address.
    if (found == nullptr || found == profiles.Records().data())
        return "No profile with id " + std::to_string(*profile) + " that a task can use (see profile list).";
    return {};
}

void TaskOptionValues::ApplyTo(TaskRecord& task) const
{
    TaskOptions& options = task.options;
    if (name)
        CopyToField(task.name, *name);
    if (url)
        CopyToField(task.url, *url);
    if (levels)
        options.levels = *levels;
    if (pageScope)
        options.pageScope = *pageScope;
    if (pictureScope)
        options.pictureScope = *pictureScope;
    if (pageInclude)
        CopyToField(options.pageInclude, *pageInclude);
    if (pageExclude)
        CopyToField(options.pageExclude, *pageExclude);
    if (pictureInclude)
        CopyToField(options.pictureInclude, *pictureInclude);
    if (pictureExclude)
        CopyToField(options.pictureExclude, *pictureExclude);
    if (profile)
        options.profile = *profile;
    if (scripts)
        options.scripts = *scripts;
    if (originalsOnly)
        options.originalsOnly = *originalsOnly;
    if (account)
        CopyToField(options.account, *account);
    // When either the account or the password was given, needsLogin is worked out again from both
    // fields after copying. An empty --account given while a stored password remains keeps it at
    // 1.
    if (sitePassword)
        CopyToField(options.password, *sitePassword);
    // "Site requires a password" follows whether the task now has an account or a password.
    if (account || sitePassword)
        options.needsLogin = options.account[0] != '\0' || options.password[0] != '\0' ? 1 : 0;
}

} // namespace fotorake
