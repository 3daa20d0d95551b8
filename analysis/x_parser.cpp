#include "analysis/x_parser.h"

#include <algorithm>
#include <cstring>

#include "platform/url_handle.h"

namespace
{
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme a URL starts with ("ALPHA *(ALPHA / DIGIT / + / - / .)" before a colon), or empty for a
// relative reference.
std::string_view SchemeOf(std::string_view url)
{
    if (url.empty() || !IsAsciiAlpha(url[0]))
        return {};
    for (std::size_t i = 1; i < url.size(); ++i)
    {
        const char c = url[i];
        if (c == ':')
            return url.substr(0, i);
        if (!IsAsciiAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool IsWebScheme(std::string_view scheme)
{
    return EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https") ||
           EqualsIgnoringCase(scheme, "ftp");
}

std::string GetPart(const UrlHandle& url, UrlHandle::Part part)
{
    return url.Get(part).value_or("");
}

// "scheme://host:port/path?query" of an absolute http, https or ftp URL, the port written even when it
// is the scheme's default and the user and password left out.
std::string BaseOf(const UrlHandle& url)
{
    std::string base = GetPart(url, UrlHandle::Part::Scheme) + "://" + GetPart(url, UrlHandle::Part::Host) + ':' +
                       GetPart(url, UrlHandle::Part::Port) + GetPart(url, UrlHandle::Part::Path);
    const std::string query = GetPart(url, UrlHandle::Part::Query);
    if (!query.empty())
        base += '?' + query;
    return base;
}

bool IsPlainUrlByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=@/?").find(c) != std::string_view::npos;
}

bool IsPlainSegment(std::string_view segment)
{
    return !segment.empty() && segment != "." && segment != "..";
}

// Whether libcurl's resolution would append the link to a directory URL as it stands: a relative path
// of plain bytes (nothing it would encode, no escape, colon or fragment) without empty, "." or ".."
// segments, and an optional query that is not empty.
bool JoinsUnchanged(std::string_view link)
{
    const std::size_t query = link.find('?');
    const std::string_view path = link.substr(0, query);
    if (path.empty() || link.back() == '?' || !std::all_of(link.begin(), link.end(), IsPlainUrlByte))
        return false;
    std::size_t segmentStart = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', segmentStart))
    {
        if (!IsPlainSegment(path.substr(segmentStart, slash - segmentStart)))
            return false;
        segmentStart = slash + 1;
    }
    const std::string_view last = path.substr(segmentStart);
    return last != "." && last != "..";
}
} // namespace

// The page's base and the parsed directory URL are kept: a page's links all resolve against them.
struct CXParser::UrlCache
{
    std::string pageUrl;
    std::string pageBase;
    std::string directoryUrl;
    std::optional<UrlHandle> directory;
    // libcurl gives the directory back exactly as written and it has no query: plain links are joined
    // without a round through the URL parser, which dominates the time a page takes otherwise.
    bool joinsPlainLinks = false;
    std::string origin; // "scheme://host:port" of the directory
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

void CXParser::SetBase(std::string_view base)
{
    if (base.empty())
        base = "/";
    const std::size_t lastSlash = base.rfind('/');
    baseUrl.assign(base.substr(0, lastSlash == std::string_view::npos ? 0 : lastSlash + 1));
    if (baseUrl.empty() || baseUrl.back() != '/')
        baseUrl += '/';
}

const char* CXParser::MakeAbsoluteUrl(std::string_view text)
{
    const std::string link(Trim(text));
    const std::string_view scheme = SchemeOf(link);
    if (!scheme.empty())
    {
        if (!IsWebScheme(scheme))
            return nullptr;
        const std::optional<UrlHandle> parsed = UrlHandle::Parse(link);
        if (!parsed)
            return nullptr;
        SetBase(BaseOf(*parsed));
        return Finish(GetPart(*parsed, UrlHandle::Part::Url));
    }

    UrlCache& cache = *urlCache_;
    if (cache.pageUrl != pageUrl)
    {
        cache.pageUrl = pageUrl;
        const std::optional<UrlHandle> page = IsWebScheme(SchemeOf(pageUrl)) ? UrlHandle::Parse(pageUrl) : std::nullopt;
        cache.pageBase = page ? BaseOf(*page) : std::string();
    }
    if (cache.pageBase.empty())
        return nullptr;
    SetBase(cache.pageBase);
    if (!cache.directory || cache.directoryUrl != baseUrl)
    {
        cache.directory = UrlHandle::Parse(baseUrl);
        cache.directoryUrl = cache.directory ? baseUrl : std::string();
        cache.joinsPlainLinks = cache.directory && baseUrl.find('?') == std::string::npos &&
                                GetPart(*cache.directory, UrlHandle::Part::Url) == baseUrl;
        cache.origin = baseUrl.substr(0, baseUrl.find('/', baseUrl.find("://") + 3));
    }
    if (!cache.directory)
        return nullptr;
    if (cache.joinsPlainLinks)
    {
        if (JoinsUnchanged(link))
            return Finish(baseUrl + link);
        if (link.size() > 1 && link[0] == '/' && JoinsUnchanged(std::string_view(link).substr(1)))
            return Finish(cache.origin + link);
    }
    const std::optional<UrlHandle> combinedUrl = cache.directory->Resolve(link);
    if (!combinedUrl)
        return nullptr;
    return Finish(GetPart(*combinedUrl, UrlHandle::Part::Url));
}

const char* CXParser::Finish(const std::string& result)
{
    // The result must fit the 1,024-byte buffer with its terminating NUL.
    if (result.empty() || result.size() >= sizeof combined)
        return nullptr;
    std::memcpy(combined, result.c_str(), result.size() + 1);
    return combined;
}
