#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/not_taken_reason.h"
#include "engine/parsed_url.h"
#include "engine/run_task_record.h"

namespace fotorake
{

// The four URL filter lists of a task.
enum FilterList : int
{
    kPageIncludeFilter = 0,
    kPageExcludeFilter = 1,
    kPictureIncludeFilter = 2,
    kPictureExcludeFilter = 3,
};

// What the scope check makes of a link.
enum ScopeClass : std::int32_t
{
    kScopeRefused = 0,
    kScopePage = 1,
    kScopePicture = 2,
};

// What the scope check makes of a link, and why it refuses one.
struct ScopeVerdict
{
    ScopeClass kind = kScopeRefused;
    NotTakenReason reason = NotTakenReason::Scope; // when refused
    std::string_view detail{};                     // when refused: a fixed text
};

// The first run-time record with this task id, or nullptr.
[[nodiscard]] const RunTaskRecord* FindRunTask(std::span<const RunTaskRecord> tasks, std::int32_t taskId);

// Decides whether a link is followed, and as a page or a picture, from its task's levels, location
// rules and URL filters. The link store's queue lock guards it: its caches and URL records are
// shared by every call.
class ScopeCheck
{
public:
    // The run-time task table is read, never changed, and must outlive this object.
    explicit ScopeCheck(const std::vector<RunTaskRecord>& tasks) : tasks_(tasks) {}

    // classHint 0 decides page or picture from the URL's extension, 1 means page, anything else picture.
    [[nodiscard]] ScopeClass CheckScope(std::string_view url, std::string_view referrer, std::int32_t taskId,
                                        std::int32_t level, std::int32_t classHint);
    // Whether a resource of the page `referrer` (a style sheet) at `url` is within the task's page scope.
    [[nodiscard]] bool InPageScope(std::string_view url, std::string_view referrer, std::int32_t taskId);
    // The same decision with the reason for a refusal. Beyond the location rules and filters, a link
    // whose extension names one of today's picture kinds that the task's profile does not take is
    // refused before it is fetched.
    [[nodiscard]] ScopeVerdict Judge(std::string_view url, std::string_view referrer, std::int32_t taskId,
                                     std::int32_t level, std::int32_t classHint);
    // True when an item of the filter text occurs in the subject, case ignored; an empty filter text
    // matches everything. The split items are cached per list, keyed by the task id.
    [[nodiscard]] bool MatchFilter(FilterList list, std::int32_t taskId, std::string_view filterText,
                                   std::string_view subject);
    // Forgets the cached task and every split list, so the next use looks up and splits again.
    void Forget();

private:
    struct SplitFilter
    {
        std::vector<std::string> items; // lower case, at most kMaxFilterItems
        std::int32_t key = -1;          // task id whose list this is; -1 when none
    };

    [[nodiscard]] const RunTaskRecord* TaskOf(std::int32_t taskId);
    // The filters' subject when the link lies where the scope allows; false when it does not.
    [[nodiscard]] bool ApplyLocationRule(std::uint8_t scope, bool picture, std::string_view url,
                                         std::string_view referrer, std::string& subject);

    const std::vector<RunTaskRecord>& tasks_;
    std::array<SplitFilter, 4> filters_;
    std::int32_t cachedTaskKey_ = -1;
    const RunTaskRecord* cachedTask_ = nullptr;
    ParsedUrl urlParts_;
    ParsedUrl referrerParts_;
};

} // namespace fotorake
