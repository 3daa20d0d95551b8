#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

// The host of an address in the one form every browser gives it: a domain in lower-case ASCII (an
// international name as punycode), an IPv4 address in dotted decimal whatever spelling it was written in,
// an IPv6 address compressed in brackets, or, for schemes without hosts of their own rules, the opaque
// text percent-encoded. Nothing when a browser refuses the host. `input` is still percent-encoded as the
// address carries it; `special` is true for http, https, ftp and file.
[[nodiscard]] std::optional<std::string> ParseUrlHost(std::string_view input, bool special);

} // namespace fotorake
