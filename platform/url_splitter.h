#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The parts of one absolute URL, as the platform's URL splitter gives them.
struct UrlParts
{
    std::string scheme; // lower case
    std::string host;   // as written; case is kept
    std::string object; // path, then "?" and the query when there is one; never the fragment
    std::string userName;
    std::string password;
    std::uint16_t port = 0; // explicit, or the scheme's default (0 when the scheme has none)
};

enum class UrlEncoding
{
    // Spaces and bytes outside ASCII in the path are percent-encoded; the query stays as written, as a
    // browser sends it.
    Browser,
    // Everything stays as written.
    None,
};

// Splits an absolute URL with a scheme. Nothing when it cannot be split: no scheme, no host where the
// scheme needs one, an invalid port, or control bytes anywhere (they belong to no URL).
[[nodiscard]] std::optional<UrlParts> SplitUrl(std::string_view url, UrlEncoding encoding);

// The absolute form of `reference` read against the absolute URL `base`, as a browser follows it (a
// relative redirection target, for instance); an absolute reference is kept as it is. Nothing when
// either cannot be read.
[[nodiscard]] std::optional<std::string> ResolveUrlReference(std::string_view base, std::string_view reference);
