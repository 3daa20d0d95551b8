/*
 * Wraps libcurl's URL handle. Parse and Resolve both pass text to curl_url_set with the same
 * flags, and Get reads a part back with curl_url_get. The unique_ptr's Cleanup frees each handle
 * with curl_url_cleanup. Resolve works on a duplicate, so the base is left unchanged and each
 * result owns its own handle.
 */
#include "platform/url_handle.h"

#include <curl/curl.h>

namespace
{
// Both parsing and resolving use these flags, so unknown schemes are accepted and spaces allowed
// in both alike.
constexpr unsigned int kParseFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE;

struct CurlStringDeleter
{
    void operator()(char* text) const { curl_free(text); }
};

bool HoldsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

// The parser's name for a part and the flags that shape its text.
std::pair<CURLUPart, unsigned int> CurlPart(UrlHandle::Part part)
{
    switch (part)
    {
    case UrlHandle::Part::Url:
        return {CURLUPART_URL, 0};
    case UrlHandle::Part::Scheme:
        return {CURLUPART_SCHEME, 0};
    case UrlHandle::Part::User:
        return {CURLUPART_USER, 0};
    case UrlHandle::Part::Password:
        return {CURLUPART_PASSWORD, 0};
    case UrlHandle::Part::Host:
        return {CURLUPART_HOST, 0};
    case UrlHandle::Part::Port:
        // CURLU_DEFAULT_PORT makes curl report the scheme's port when none is written: https
        // without a port gives "443".
        return {CURLUPART_PORT, CURLU_DEFAULT_PORT};
    case UrlHandle::Part::Path:
        return {CURLUPART_PATH, 0};
    case UrlHandle::Part::EncodedPath:
        // The same path part, but with CURLU_URLENCODE curl percent-encodes it on the way out.
        return {CURLUPART_PATH, CURLU_URLENCODE};
    case UrlHandle::Part::Query:
        return {CURLUPART_QUERY, 0};
    }
    // Reached only for a value outside the enumerators, which falls back to the whole URL.
    return {CURLUPART_URL, 0};
}
} // namespace

void UrlHandle::Cleanup::operator()(Curl_URL* handle) const
{
    curl_url_cleanup(handle);
}

std::optional<UrlHandle> UrlHandle::Parse(std::string_view url)
{
    if (HoldsNul(url))
        return std::nullopt;
    // The handle is owned before the set is tried, so returning nullopt on a failed parse frees it
    // through Cleanup; a null from curl_url is refused too.
    UrlHandle parsed(curl_url());
    const std::string text(url);
    if (!parsed.handle_ || curl_url_set(parsed.handle_.get(), CURLUPART_URL, text.c_str(), kParseFlags) != CURLUE_OK)
        return std::nullopt;
    return parsed;
}

std::optional<UrlHandle> UrlHandle::Resolve(std::string_view reference) const
{
    if (HoldsNul(reference))
        return std::nullopt;
    // Setting a URL on a copy of a handle that already holds one makes curl resolve a relative
    // reference against it, leaving this object untouched.
    UrlHandle resolved(curl_url_dup(handle_.get()));
    const std::string text(reference);
    if (!resolved.handle_ ||
        curl_url_set(resolved.handle_.get(), CURLUPART_URL, text.c_str(), kParseFlags) != CURLUE_OK)
        return std::nullopt;
    return resolved;
}

std::optional<std::string> UrlHandle::Get(Part part) const
{
    const auto [curlPart, flags] = CurlPart(part);
    char* raw = nullptr;
    // Any error, including a part the URL does not have, becomes nullopt.
    if (curl_url_get(handle_.get(), curlPart, &raw, flags) != CURLUE_OK)
        return std::nullopt;
    // Curl's string is freed with curl_free once it has been copied; a success that gives no
    // pointer reads as empty.
    const std::unique_ptr<char, CurlStringDeleter> text(raw);
    return std::string(text ? text.get() : "");
}
