#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/args.h"
#include "model/task_record.h"

namespace fotorake
{

class ProfileList;

// The task options of the command line (--name, --levels, the scopes, the four filters, --profile,
// --no-scripts, --originals-only, --account, --site-password-stdin), each one optional: what is not given keeps the
// record's value.
struct TaskOptionValues
{
    std::optional<std::string> name;
    std::optional<std::string> url;
    std::optional<std::int32_t> levels;
    std::optional<std::uint8_t> pageScope;
    std::optional<std::uint8_t> pictureScope;
    std::optional<std::string> pageInclude;
    std::optional<std::string> pageExclude;
    std::optional<std::string> pictureInclude;
    std::optional<std::string> pictureExclude;
    std::optional<std::int32_t> profile;
    std::optional<std::uint8_t> scripts;
    std::optional<std::uint8_t> originalsOnly;
    std::optional<std::string> account;
    bool sitePasswordFromStdin = false;
    std::optional<std::string> sitePassword; // filled by the command from standard input

    // Takes the flags from args (--url too when allowUrl); an empty result, or what is wrong.
    [[nodiscard]] std::string Take(Args& args, bool allowUrl);
    // An empty result, or why the profile given is not one a task can name.
    [[nodiscard]] std::string CheckProfile(const ProfileList& profiles) const;
    // Copies the values given into the record, each cut to its field.
    void ApplyTo(TaskRecord& task) const;
};

// The scopes of a task made by crawl.
inline constexpr std::uint8_t kCrawlPageScope = kScopeSite;
inline constexpr std::uint8_t kCrawlPictureScope = kScopeDomain;

// "directory", "site", "domain" or "anywhere" for a scope code; the number for any other value.
[[nodiscard]] std::string ScopeName(std::uint8_t scope);

} // namespace fotorake
