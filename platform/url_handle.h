#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Curl_URL;

// A URL taken apart by libcurl's URL parser, the one parser behind splitting, resolving and checking
// addresses, so that every layer reads a URL the same way the transfers will. Any scheme is accepted and
// spaces are taken as written: links are kept in their own form, not re-encoded.
class UrlHandle
{
public:
    enum class Part
    {
        Url, // the whole URL, normalised
        Scheme,
        User,
        Password,
        Host,
        Port, // the scheme's default when none is written
        Path,
        EncodedPath, // percent-encoded as a browser sends it
        Query,
    };

    // Nullopt when the text is not an absolute URL. A NUL inside the text refuses it: the parser reads C
    // strings and would silently shorten the URL.
    [[nodiscard]] static std::optional<UrlHandle> Parse(std::string_view url);
    // The reference resolved against this URL, as a URL of its own; nullopt when it cannot be.
    [[nodiscard]] std::optional<UrlHandle> Resolve(std::string_view reference) const;
    // The part's text; nullopt when the URL has no such part.
    [[nodiscard]] std::optional<std::string> Get(Part part) const;

private:
    struct Cleanup
    {
        void operator()(Curl_URL* handle) const;
    };

    explicit UrlHandle(Curl_URL* handle) : handle_(handle) {}

    std::unique_ptr<Curl_URL, Cleanup> handle_;
};
