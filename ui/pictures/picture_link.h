#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace fotorake
{

// A picture's referrer as a web address the browser may be given: only an http or https URL with a host,
// parsed strictly. Anything else ("javascript:", "file:", other handlers, malformed text) is nullopt, so
// that a link from a downloaded page never starts a local program or script.
[[nodiscard]] std::optional<QUrl> BrowsableLink(const QString& link);

} // namespace fotorake
