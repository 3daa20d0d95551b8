#include "engine/scope_check.h"

#include <algorithm>
#include <cctype>

#include "platform/text_field.h"
#include "platform/url_class.h"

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
} // namespace

const _RunTaskInfo* FindRunTask(std::span<const _RunTaskInfo> tasks, std::int32_t taskId)
{
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [taskId](const _RunTaskInfo& task) { return task.taskId == taskId; });
    return found == tasks.end() ? nullptr : &*found;
}

void ScopeCheck::Forget()
{
    cachedTaskKey_ = -1;
    cachedTask_ = nullptr;
    for (SplitFilter& filter : filters_)
        filter.key = -1;
}

const _RunTaskInfo* ScopeCheck::TaskOf(std::int32_t taskId)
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
    const _RunTaskInfo* task = TaskOf(taskId);
    std::string subject;
    return task != nullptr && StartsWithHttp(url) &&
           ApplyLocationRule(task->options.pageScope, false, url, referrer, subject);
}

ScopeClass ScopeCheck::CheckScope(std::string_view url, std::string_view referrer, std::int32_t taskId,
                                  std::int32_t level, std::int32_t classHint)
{
    // A task's starting address is always followed, as a page, whatever its form.
    if (level == 0)
        return kScopePage;
    if (url.size() <= 5 || referrer.size() <= 5 || !StartsWithHttp(url))
        return kScopeRefused;
    const _RunTaskInfo* task = TaskOf(taskId);
    if (task == nullptr)
        return kScopeRefused;

    bool picture = classHint > 1 || classHint < 0;
    if (classHint == 0)
    {
        const std::int32_t linkClass = ClassifyByExtension(url);
        if (linkClass == kNotFollowedClass)
            return kScopeRefused;
        picture = IsPictureClass(linkClass);
    }

    const _TaskOptions& options = task->options;
    // Pictures have no level limit: "this page only" still takes the pictures of the starting page.
    if (!picture && (options.levels == 0 || (options.levels > 0 && level > options.levels)))
        return kScopeRefused;

    std::string subject;
    if (!ApplyLocationRule(picture ? options.pictureScope : options.pageScope, picture, url, referrer, subject))
        return kScopeRefused;
    const FilterList exclude = picture ? kPictureExcludeFilter : kPageExcludeFilter;
    const FilterList include = picture ? kPictureIncludeFilter : kPageIncludeFilter;
    const std::string_view excludeText = FieldText(picture ? options.pictureExclude : options.pageExclude);
    const std::string_view includeText = FieldText(picture ? options.pictureInclude : options.pageInclude);
    if (!excludeText.empty() && MatchFilter(exclude, taskId, excludeText, subject))
        return kScopeRefused;
    if (!MatchFilter(include, taskId, includeText, subject))
        return kScopeRefused;
    return picture ? kScopePicture : kScopePage;
}
