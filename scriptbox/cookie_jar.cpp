#include "scriptbox/cookie_jar.h"

namespace fotorake
{

QString CookieJar::Cookies() const
{
    QString text;
    for (const auto& [name, value] : cookies_)
    {
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += name.isEmpty() ? value : name + u'=' + value;
    }
    return text;
}

void CookieJar::Set(const QString& assignment)
{
    const QString pair = assignment.section(u';', 0, 0);
    const auto equals = pair.indexOf(u'=');
    // A cookie without '=' is a value without a name, as browsers keep it.
    const QString name = equals < 0 ? QString() : pair.left(equals).trimmed();
    const QString value = (equals < 0 ? pair : pair.mid(equals + 1)).trimmed();
    for (auto& [existing, existingValue] : cookies_)
    {
        if (existing == name)
        {
            existingValue = value;
            return;
        }
    }
    cookies_.emplace_back(name, value);
}

} // namespace fotorake
