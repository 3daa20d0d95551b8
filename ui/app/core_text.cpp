/*
 * Turns a message from the core into display text. MatchUserText splits it into a pattern and
 * values, the pattern is translated under the "CoreText" context, and Fill puts the values back in
 * one left-to-right pass. Text that no pattern matches is only decoded from UTF-8. Both paths end
 * by turning each CRLF pair into a single newline.
 */
#include "ui/app/core_text.h"

#include <string>

#include <QCoreApplication>

#include "platform/user_text.h"

namespace fotorake
{

namespace
{
QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Values go in one pass, so a value that itself holds "%2" is never filled in again.
QString Fill(const QString& pattern, const std::vector<std::string>& values)
{
    QString text;
    for (qsizetype at = 0; at < pattern.size(); ++at)
    {
        const bool placeholder =
            pattern[at] == u'%' && at + 1 < pattern.size() && pattern[at + 1] >= u'1' && pattern[at + 1] <= u'9';
        // "%3" gives index 2, the third value. A "%" and digit with no such value, such as "%4"
        // with three values, stays as two plain characters.
        const auto index = placeholder ? static_cast<std::size_t>(pattern[at + 1].unicode() - u'1') : 0;
        if (placeholder && index < values.size())
        {
            text += FromUtf8(values[index]);
            ++at;
        }
        else
            text += pattern[at];
    }
    return text;
}

} // namespace

QString CoreText(std::string_view text)
{
    QString shown;
    if (const std::optional<UserTextMatch> match = MatchUserText(text))
        shown = Fill(QCoreApplication::translate("CoreText", std::string(match->pattern).c_str()), match->values);
    else
        shown = FromUtf8(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

} // namespace fotorake
