#include "analysis/x_parser.h"

#include <cstring>
#include <optional>

#include "platform/web_url.h"

namespace
{
bool IsWebScheme(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}
} // namespace

// A page's links all resolve against it: it is read once, not once per link.
struct CXParser::UrlCache
{
    std::string pageUrl;
    std::optional<WebUrl> page; // nothing when the page is no http, https or ftp address
};

CXParser::CXParser() : urlCache_(std::make_unique<UrlCache>()) {}

CXParser::~CXParser() = default;

void CXParser::OfferLink(_LinkInfo& link, int task, int pageLevel)
{
    if (linkSink == nullptr)
        return;
    link.referrer.assign(pageUrl);
    link.taskId = task;
    link.classHint = 0;
    link.level = pageLevel + 1;
    linkSink->AddLink(link);
}

const char* CXParser::MakeAbsoluteUrl(std::string_view text)
{
    UrlCache& cache = *urlCache_;
    if (cache.pageUrl != pageUrl)
    {
        cache.pageUrl = pageUrl;
        cache.page = WebUrl::Parse(pageUrl);
        if (cache.page && !IsWebScheme(cache.page->scheme))
            cache.page.reset();
    }
    const std::optional<WebUrl> link = WebUrl::Parse(text, cache.page ? &*cache.page : nullptr);
    if (!link || !IsWebScheme(link->scheme))
        return nullptr;
    return Finish(link->Href());
}

const char* CXParser::Finish(const std::string& result)
{
    // The result must fit the 1,024-byte buffer with its terminating NUL.
    if (result.empty() || result.size() >= sizeof combined)
        return nullptr;
    std::memcpy(combined, result.c_str(), result.size() + 1);
    return combined;
}
