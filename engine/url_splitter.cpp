/*
 * Wraps libcurl's URL API. SplitUrl breaks a URL into scheme, host, account, path with query, and
 * port. ResolveUrlReference turns a reference into a full URL against a base. Each call holds its
 * CURLU handle and each string libcurl returns in a unique_ptr with a matching deleter, so every
 * early return frees them. Schemes libcurl does not know and spaces are both accepted.
 */
#include "engine/url_splitter.h"

#include <charconv>
#include <memory>

#include <curl/curl.h>

namespace
{
struct CurlUrlDeleter
{
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

struct CurlStringDeleter
{
    void operator()(char* text) const { curl_free(text); }
};

// The part's text; nothing when the URL has no such part.
std::optional<std::string> GetPart(CURLU* handle, CURLUPart part, unsigned int flags)
{
    char* raw = nullptr;
    if (curl_url_get(handle, part, &raw, flags) != CURLUE_OK)
        return std::nullopt;
    // libcurl hands out a string that must be released with curl_free, so the deleter frees it
    // once it has been copied.
    const std::unique_ptr<char, CurlStringDeleter> text(raw);
    return std::string(text ? text.get() : "");
}
} // namespace

std::optional<UrlParts> SplitUrl(std::string_view url, UrlEncoding encoding)
{
    // libcurl reads a C string: an embedded NUL would silently shorten the URL.
    if (url.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
    if (!handle)
        return std::nullopt;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) !=
        CURLUE_OK)
        return std::nullopt;

    UrlParts parts;
    auto scheme = GetPart(handle.get(), CURLUPART_SCHEME, 0);
    // With Browser encoding, CURLU_URLENCODE has libcurl percent-encode the path it returns, so a
    // space comes back as %20.
    auto path = GetPart(handle.get(), CURLUPART_PATH, encoding == UrlEncoding::Browser ? CURLU_URLENCODE : 0);
    // CURLU_DEFAULT_PORT gives the scheme's usual port when the URL names none, such as 443 for
    // https. When no port comes back, parts.port is not set here.
    auto port = GetPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // Only a missing scheme or path fails the split. A missing host, user or password just becomes
    // empty.
    if (!scheme || !path)
        return std::nullopt;
    parts.scheme = std::move(*scheme);
    parts.host = GetPart(handle.get(), CURLUPART_HOST, 0).value_or("");
    parts.userName = GetPart(handle.get(), CURLUPART_USER, 0).value_or("");
    parts.password = GetPart(handle.get(), CURLUPART_PASSWORD, 0).value_or("");
    parts.object = std::move(*path);
    if (auto query = GetPart(handle.get(), CURLUPART_QUERY, 0))
        parts.object += "?" + *query;
    if (port)
    {
        unsigned int number = 0;
        const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), number);
        // The port must be all digits and at most 65535. "99999" fails the whole split rather than
        // being cut down to 16 bits.
        if (error != std::errc() || end != port->data() + port->size() || number > 65535)
            return std::nullopt;
        parts.port = static_cast<std::uint16_t>(number);
    }
    return parts;
}

std::optional<std::string> ResolveUrlReference(std::string_view base, std::string_view reference)
{
    if (base.find('\0') != std::string_view::npos || reference.find('\0') != std::string_view::npos)
        return std::nullopt;
    // A reference that parses on its own as a full URL is returned unchanged, and the base is not
    // used.
    if (SplitUrl(reference, UrlEncoding::None))
        return std::string(reference);
    const std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
    if (!handle)
        return std::nullopt;
    const std::string baseText(base);
    const std::string referenceText(reference);
    const unsigned int flags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE;
    if (curl_url_set(handle.get(), CURLUPART_URL, baseText.c_str(), flags) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, referenceText.c_str(), flags) != CURLUE_OK)
        return std::nullopt;
    return GetPart(handle.get(), CURLUPART_URL, 0);
}
