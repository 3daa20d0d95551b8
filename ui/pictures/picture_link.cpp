/*
 * Turns a stored referrer into a URL fit for the browser, refusing blank, malformed, relative,
 * hostless and non-web addresses.
 */
#include "ui/pictures/picture_link.h"

namespace fotorake
{

std::optional<QUrl> BrowsableLink(const QString& link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    // A relative reference has no scheme, and text such as "http:foo" parses but has no host, so
    // both are refused.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

} // namespace fotorake
