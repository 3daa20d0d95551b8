#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

// The longest address the crawl carries, in bytes as it is asked for: no real page needs more, and
// each one queued swells the pause state.
inline constexpr std::size_t kLongestAddress = 8192;

// An address read as every browser today reads it: tabs and newlines dropped, "\" taken as "/" in http,
// https, ftp and file addresses, the host made canonical (case, punycode, IPv4 and IPv6 spellings), the
// default port left out, dot segments resolved and the rest percent-encoded. Two spellings of one
// address have one serialization.
struct WebUrl
{
    std::string scheme; // lower case, without the colon
    std::string userName;
    std::string password;
    std::optional<std::string> host;   // nothing for addresses without one ("mailto:a@b")
    std::optional<std::uint16_t> port; // nothing when none is written or it is the scheme's default
    // The path as serialized: empty or "/" followed by its segments joined by "/"; for an address
    // without hierarchy ("javascript:...", "mailto:...") the opaque text after the colon.
    std::string path;
    bool opaquePath = false;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Nothing when a browser would refuse the text. A relative reference needs `base`.
    [[nodiscard]] static std::optional<WebUrl> Parse(std::string_view text, const WebUrl* base = nullptr);

    // "scheme://user:password@host:port/path?query", without the fragment: the address as it is asked for.
    [[nodiscard]] std::string Href() const;
    // The port a connection goes to: the written one, else the scheme's default (0 when it has none).
    [[nodiscard]] std::uint16_t EffectivePort() const;
    // http, https, ftp, file, ws and wss: schemes with hosts and paths of their own rules.
    [[nodiscard]] bool IsSpecial() const;
};

// The default port of a special scheme, or nothing.
[[nodiscard]] std::optional<std::uint16_t> DefaultPortOf(std::string_view scheme);

// `reference` read against `base` and serialized; nothing when either is refused.
[[nodiscard]] std::optional<std::string> ResolveWebAddress(std::string_view base, std::string_view reference);

} // namespace fotorake
