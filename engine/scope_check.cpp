#include "engine/scope_check.h"

#include <algorithm>
#include <cctype>

#include "engine/picture_profile_check.h"
#include "picture/picture_type.h"
#include "platform/text_field.h"
#include "platform/url_class.h"

namespace fotorake
{

namespace
{
// The filter lists keep this many items; further ones are ignored.
constexpr std::size_t kMaxFilterItems = 128;

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool StartsWithHttp(std::string_view url)
{
    return url.size() >= 4 && LowerCase(url.substr(0, 4)) == "http";
}

// A page's domain is what follows the first "." of its host; a picture's keeps that dot.
std::string_view DomainOf(std::string_view host, bool picture)
{
    const std::size_t dot = host.find('.');
    if (dot == std::string_view::npos)
        return {};
    return host.substr(picture ? dot : dot + 1);
}

// A dotless host (localhost, an intranet name) or an IP address has no domain to share: taking the
// part after its first dot would put "localhost" in every site's domain and 10.0.0.1 in 127.0.0.1's.
bool IsOwnDomain(std::string_view host)
{
    if (host.find('.') == std::string_view::npos || host.find(':') != std::string_view::npos)
        return true;
    return host.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool InDomain(std::string_view urlHost, std::string_view referrerHost, bool picture)
{
    if (IsOwnDomain(urlHost) || IsOwnDomain(referrerHost))
        return urlHost == referrerHost;
    const std::string_view domain = DomainOf(urlHost, picture);
    return referrerHost.size() > domain.size() && referrerHost.ends_with(domain);
}

// The picture kind of a link class of today's formats; 0 for every other class.
int TodaysKindOfClass(std::int32_t linkClass)
{
    switch (linkClass)
    {
    case kWebpClass:
        return IMG_WEBP;
    case kAvifClass:
        return IMG_AVIF;
    case kApngClass:
        return IMG_APNG;
    case kSvgClass:
    case kSvgzClass:
        return IMG_SVG;
    default:
        return 0;
    }
}

std::string_view UntakenKindText(int kind)
{
    switch (kind)
    {
    case IMG_WEBP:
        return "WebP is not taken by the profile";
    case IMG_AVIF:
        return "AVIF is not taken by the profile";
    case IMG_APNG:
        return "PNG is not taken by the profile";
    default:
        return "SVG is not taken by the profile";
    }
}
} // namespace

const RunTaskRecord* FindRunTask(std::span<const RunTaskRecord> tasks, std::int32_t taskId)
{
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [taskId](const RunTaskRecord& task) { return task.taskId == taskId; });
    return found == tasks.end() ? nullptr : &*found;
}

void ScopeCheck::Forget()
{
    cachedTaskKey_ = -1;
    cachedTask_ = nullptr;
    for (SplitFilter& filter : filters_)
        filter.key = -1;
}

const RunTaskRecord* ScopeCheck::TaskOf(std::int32_t taskId)
{
    if (taskId != cachedTaskKey_)
    {
        cachedTask_ = FindRunTask(tasks_, taskId);
        cachedTaskKey_ = taskId;
    }
    return cachedTask_;
}

bool ScopeCheck::MatchFilter(FilterList list, std::int32_t taskId, std::string_view filterText,
                             std::string_view subject)
{
    if (filterText.empty())
        return true;
    if (subject.empty())
        return false;
    SplitFilter& filter = filters_[list];
    if (filter.key != taskId)
    {
        // Items are not trimmed, and an empty item (";;" or a leading ";") matches every subject.
        const std::string lower = LowerCase(filterText);
        filter.items.clear();
        std::size_t start = 0;
        while (start < lower.size() && filter.items.size() < kMaxFilterItems)
        {
            const std::size_t end = std::min(lower.find(';', start), lower.size());
            filter.items.push_back(lower.substr(start, end - start));
            start = end + 1;
        }
        filter.key = taskId;
    }
    const std::string lowerSubject = LowerCase(subject);
    return std::any_of(filter.items.begin(), filter.items.end(),
                       [&](const std::string& item) { return lowerSubject.find(item) != std::string::npos; });
}

bool ScopeCheck::ApplyLocationRule(std::uint8_t scope, bool picture, std::string_view url, std::string_view referrer,
                                   std::string& subject)
{
    if (scope > kScopeDomain)
    {
        subject.assign(url);
        return true;
    }
    if (urlParts_.ParseUrl(url) != kEngineOk || referrerParts_.ParseUrl(referrer) != kEngineOk)
        return false;
    // Host names and directories are compared byte for byte: case counts.
    switch (scope)
    {
    case kScopeDirectory:
        if (urlParts_.hostName != referrerParts_.hostName || urlParts_.directory != referrerParts_.directory)
            return false;
        subject = urlParts_.object;
        return true;
    case kScopeSite:
        if (urlParts_.hostName != referrerParts_.hostName)
            return false;
        break;
    default:
        if (!InDomain(urlParts_.hostName, referrerParts_.hostName, picture))
            return false;
        break;
    }
    subject = urlParts_.directory + urlParts_.object;
    return true;
}

bool ScopeCheck::InPageScope(std::string_view url, std::string_view referrer, std::int32_t taskId)
{
    const RunTaskRecord* task = TaskOf(taskId);
    std::string subject;
    return task != nullptr && StartsWithHttp(url) &&
           ApplyLocationRule(task->options.pageScope, false, url, referrer, subject);
}

ScopeClass ScopeCheck::CheckScope(std::string_view url, std::string_view referrer, std::int32_t taskId,
                                  std::int32_t level, std::int32_t classHint)
{
    return Judge(url, referrer, taskId, level, classHint).kind;
}

ScopeVerdict ScopeCheck::Judge(std::string_view url, std::string_view referrer, std::int32_t taskId, std::int32_t level,
                               std::int32_t classHint)
{
    const auto refused = [](NotTakenReason reason, std::string_view detail)
    { return ScopeVerdict{.kind = kScopeRefused, .reason = reason, .detail = detail}; };
    // A task's starting address is always followed, as a page, whatever its form.
    if (level == 0)
        return {.kind = kScopePage};
    if (url.size() <= 5 || referrer.size() <= 5 || !StartsWithHttp(url))
        return refused(NotTakenReason::Scope, "not a web address");
    if (url.size() > kLongestAddress)
        return refused(NotTakenReason::Scope, "an address longer than 8192 bytes");
    const RunTaskRecord* task = TaskOf(taskId);
    if (task == nullptr)
        return refused(NotTakenReason::Scope, "no such task in this run");

    bool picture = classHint > 1 || classHint < 0;
    if (classHint == 0)
    {
        const std::int32_t linkClass = ClassifyByExtension(url);
        if (linkClass == kNotFollowedClass)
            return refused(NotTakenReason::Kind, "neither a page nor a picture by its extension");
        picture = IsPictureClass(linkClass);
        // Today's formats are known by their extension alone, so a kind the profile leaves out is not
        // fetched at all; a classic extension is tested on the picture's first bytes, as it always was.
        const int kind = TodaysKindOfClass(linkClass);
        if (kind != 0 && !ProfileTakesKind(kind, task->profile))
            return refused(NotTakenReason::Kind, UntakenKindText(kind));
    }

    const TaskOptions& options = task->options;
    // Pictures have no level limit: "this page only" still takes the pictures of the starting page.
    if (!picture && (options.levels == 0 || (options.levels > 0 && level > options.levels)))
        return refused(NotTakenReason::Level, "a page beyond the task's levels");

    std::string subject;
    if (!ApplyLocationRule(picture ? options.pictureScope : options.pageScope, picture, url, referrer, subject))
        return refused(NotTakenReason::Scope, picture ? "outside the picture scope" : "outside the page scope");
    const FilterList exclude = picture ? kPictureExcludeFilter : kPageExcludeFilter;
    const FilterList include = picture ? kPictureIncludeFilter : kPageIncludeFilter;
    const std::string_view excludeText = FieldText(picture ? options.pictureExclude : options.pageExclude);
    const std::string_view includeText = FieldText(picture ? options.pictureInclude : options.pageInclude);
    if (!excludeText.empty() && MatchFilter(exclude, taskId, excludeText, subject))
        return refused(NotTakenReason::Filter,
                       picture ? "excluded by the picture exclude filters" : "excluded by the page exclude filters");
    if (!MatchFilter(include, taskId, includeText, subject))
        return refused(NotTakenReason::Filter,
                       picture ? "not in the picture include filters" : "not in the page include filters");
    return {.kind = picture ? kScopePicture : kScopePage};
}

} // namespace fotorake
