#include "analysis/page_parser.h"

#include <algorithm>
#include <optional>

#include "platform/web_url.h"

namespace fotorake
{

namespace
{
bool IsWebScheme(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

// Bytes the address parser keeps as they are in a path and a query: no escape, scheme colon, backslash,
// fragment, white space or byte that it would encode.
bool IsPlainByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&()*+,;=@/?").find(c) != std::string_view::npos;
}

// Whether the parser would join the link to the page's address as it is written: plain bytes, a path
// that names no host ("//") and holds no dot segment.
bool JoinsAsWritten(std::string_view link)
{
    if (link.empty() || link.starts_with("//") || !std::all_of(link.begin(), link.end(), IsPlainByte))
        return false;
    const std::string_view path = link.substr(0, link.find('?'));
    std::size_t start = 0;
    while (start <= path.size())
    {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

// A page's links all resolve against it: it is read once, not once per link.
struct PageParser::UrlCache
{
    std::string pageUrl;
    std::optional<WebUrl> page; // nothing when the page is no http, https or ftp address
    std::string origin;         // "scheme://credentials@host:port" of the page
    std::string directory;      // the page's path up to and including its last "/"
};

PageParser::PageParser() : urlCache_(std::make_unique<UrlCache>()) {}

PageParser::~PageParser() = default;

void PageParser::OfferLink(LinkRecord& link, int task, int pageLevel)
{
    if (linkSink == nullptr)
        return;
    link.referrer.assign(pageUrl);
    link.taskId = task;
    link.classHint = 0;
    link.level = pageLevel + 1;
    linkSink->AddLink(link);
}

const char* PageParser::MakeAbsoluteUrl(std::string_view text)
{
    UrlCache& cache = *urlCache_;
    if (cache.pageUrl != pageUrl)
    {
        cache.pageUrl = pageUrl;
        cache.page = WebUrl::Parse(pageUrl);
        if (cache.page && !IsWebScheme(cache.page->scheme))
            cache.page.reset();
        if (cache.page)
        {
            const std::string href = cache.page->Href();
            const std::size_t query = cache.page->query ? cache.page->query->size() + 1 : 0;
            cache.origin = href.substr(0, href.size() - cache.page->path.size() - query);
            cache.directory = cache.page->path.substr(0, cache.page->path.rfind('/') + 1);
        }
    }
    // Most links on a page are plain relative paths: joining them as written saves a page's analysis
    // most of the time that reading every link whole would cost.
    if (cache.page && JoinsAsWritten(text))
    {
        const std::string_view path = text.front() == '/'   ? std::string_view()
                                      : text.front() == '?' ? std::string_view(cache.page->path)
                                                            : std::string_view(cache.directory);
        return Finish({cache.origin, path, text});
    }
    const std::optional<WebUrl> link = WebUrl::Parse(text, cache.page ? &*cache.page : nullptr);
    if (!link || !IsWebScheme(link->scheme))
        return nullptr;
    return Finish({link->Href()});
}

const char* PageParser::Finish(std::initializer_list<std::string_view> pieces)
{
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    if (size == 0 || size > kLongestAddress)
        return nullptr;
    combined.clear();
    for (const std::string_view piece : pieces)
        combined.append(piece);
    return combined.c_str();
}

} // namespace fotorake
