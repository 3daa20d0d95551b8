/*
 * Sorts a URL by its scheme and splits it into the parts that CURLParser keeps. ServiceOfScheme
 * decides the kind before any splitting is tried. ParseUrl then stores the host, object (path with
 * query), account, directory and port only when every part fits 255 characters. On any failure the
 * earlier parts stay as they were, although url already holds the new text.
 */
#include "engine/url_parser.h"

#include <cctype>

#include "platform/url_splitter.h"

namespace
{
// Parts of 256 characters or more do not fit the fixed fields that the transfer and the scope rules
// were built around.
constexpr std::size_t kMaxPartLength = 255;

bool IsSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Only `text` is folded to lower case, so `lower` must already be written in lower case.
bool EqualsLowerCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i])
            return false;
    }
    return true;
}
} // namespace

UrlService ServiceOfScheme(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0)
        return kServiceUnknown;
    const std::string_view scheme = url.substr(0, colon);
    for (const char c : scheme)
    {
        if (!IsSchemeCharacter(c))
            return kServiceUnknown;
    }
    // "host:8080/path" names a port, not a scheme.
    const std::size_t afterPort = url.find_first_not_of("0123456789", colon + 1);
    // With "host:8080/path" the digits after the colon end at '/', so the colon starts a port, not
    // a scheme. With "a:/x" no digit follows the colon, so afterPort equals colon + 1 and "a" is
    // kept as a scheme.
    if (afterPort > colon + 1 && (afterPort == std::string_view::npos || url[afterPort] == '/'))
        return kServiceUnknown;
    if (EqualsLowerCase(scheme, "http"))
        return kServiceHttp;
    if (EqualsLowerCase(scheme, "https"))
        return kServiceHttps;
    if (EqualsLowerCase(scheme, "ftp"))
        return kServiceFtp;
    if (EqualsLowerCase(scheme, "file"))
        return kServiceFile;
    return kServiceOther;
}

std::int32_t CURLParser::ParseUrl(std::string_view text)
{
    url.assign(text);
    const UrlService kind = ServiceOfScheme(text);
    if (kind == kServiceUnknown)
    {
        if (text.find("//") == std::string_view::npos)
            url.insert(0, "http://");
        return kEngineBadScheme;
    }
    if (kind == kServiceOther)
        return kEngineBadScheme;

    auto parts = SplitUrl(text, UrlEncoding::Browser);
    if (!parts)
        return kEngineUrlTooLong;
    if (parts->host.size() > kMaxPartLength || parts->object.size() > kMaxPartLength ||
        parts->userName.size() > kMaxPartLength || parts->password.size() > kMaxPartLength)
        return kEngineUrlTooLong;

    std::string folder = parts->object.empty() ? std::string("/") : parts->object;
    const std::size_t lastSlash = folder.rfind('/');
    // Cuts after the last slash. "/pics/cat.jpg" keeps "/pics/", an empty object becomes "/", and
    // an object with no slash becomes empty and then "/".
    folder.erase(lastSlash == std::string::npos ? 0 : lastSlash + 1);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (folder.size() > kMaxPartLength)
        return kEngineUrlTooLong;

    hostName = std::move(parts->host);
    object = std::move(parts->object);
    userName = std::move(parts->userName);
    password = std::move(parts->password);
    directory = std::move(folder);
    service = kind;
    port = parts->port;
    return kEngineOk;
}
