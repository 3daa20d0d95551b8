/*
 * Decides whether a script element's text is run as JavaScript, and adjusts its text for the
 * engine.
 */
#include "scriptbox/script_source.h"

#include <QStringList>

namespace fotorake
{

bool IsJavaScript(const std::optional<QString>& language, const std::optional<QString>& type)
{
    if (type && !type->trimmed().isEmpty())
    {
        // A non-empty type decides on its own and the language is ignored. Only the media part
        // before ";" is compared, so "text/javascript; charset=utf-8" passes.
        const QString media = type->trimmed().toLower().section(u';', 0, 0).trimmed();
        static const QStringList kMediaTypes = {"text/javascript", "application/javascript", "application/x-javascript",
                                                "text/ecmascript", "application/ecmascript", "text/jscript",
                                                "text/livescript"};
        return kMediaTypes.contains(media);
    }
    // With no type and no language, the script counts as JavaScript.
    if (!language || language->trimmed().isEmpty())
        return true;
    const QString name = language->trimmed().toLower();
    for (const char* dialect : {"javascript", "jscript", "ecmascript", "livescript"})
    {
        // A prefix match, so a language of "JavaScript1.2" passes.
        if (name.startsWith(QLatin1String(dialect)))
            return true;
    }
    return false;
}

QString PrepareScriptSource(const QString& source)
{
    if (!source.contains(QStringLiteral("<!--")) && !source.contains(QStringLiteral("-->")))
        return source;
    QStringList lines = source.split(u'\n');
    for (QString& line : lines)
    {
        const QString start = line.trimmed();
        // Only lines that start with a marker once trimmed are changed; a "<!--" further along a
        // line is kept. Lines are split at LF alone.
        if (start.startsWith(QStringLiteral("<!--")) || start.startsWith(QStringLiteral("-->")))
            line.prepend(QStringLiteral("//"));
    }
    return lines.join(u'\n');
}

} // namespace fotorake
