/*
 * Reads an absolute address through UrlHandle into UrlParts and resolves references against a
 * base. SplitUrl fails unless both the scheme and the path can be read. ResolveUrlReference calls
 * SplitUrl only to test whether the reference is already absolute.
 */
#include "platform/url_splitter.h"

#include <charconv>

#include "platform/url_handle.h"

std::optional<UrlParts> SplitUrl(std::string_view url, UrlEncoding encoding)
{
    const std::optional<UrlHandle> handle = UrlHandle::Parse(url);
    if (!handle)
        return std::nullopt;

    UrlParts parts;
    auto scheme = handle->Get(UrlHandle::Part::Scheme);
    auto path = handle->Get(encoding == UrlEncoding::Browser ? UrlHandle::Part::EncodedPath : UrlHandle::Part::Path);
    auto port = handle->Get(UrlHandle::Part::Port);
    if (!scheme || !path)
        return std::nullopt;
    parts.scheme = std::move(*scheme);
    parts.host = handle->Get(UrlHandle::Part::Host).value_or("");
    parts.userName = handle->Get(UrlHandle::Part::User).value_or("");
    parts.password = handle->Get(UrlHandle::Part::Password).value_or("");
    parts.object = std::move(*path);
    if (auto query = handle->Get(UrlHandle::Part::Query))
        parts.object += "?" + *query;
    // The port text must be all decimal digits and at most 65535: "8080" gives 8080, while "80a"
    // or "70000" give nothing. Without a port part, port keeps its 0.
    if (port)
    {
        unsigned int number = 0;
        const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), number);
        if (error != std::errc() || end != port->data() + port->size() || number > 65535)
            return std::nullopt;
        parts.port = static_cast<std::uint16_t>(number);
    }
    return parts;
}

std::optional<std::string> ResolveUrlReference(std::string_view base, std::string_view reference)
{
    // A NUL byte anywhere in the base makes the whole resolution fail.
    if (base.find('\0') != std::string_view::npos)
        return std::nullopt;
    // A reference that splits on its own is absolute, so it is returned byte for byte rather than
    // rewritten.
    if (SplitUrl(reference, UrlEncoding::None))
        return std::string(reference);
    const std::optional<UrlHandle> baseUrl = UrlHandle::Parse(base);
    if (!baseUrl)
        return std::nullopt;
    const std::optional<UrlHandle> resolved = baseUrl->Resolve(reference);
    return resolved ? resolved->Get(UrlHandle::Part::Url) : std::nullopt;
}
