/*
 * Finds the help folder and builds file URLs into it. CommandHelp points into commands.htm, with
 * the command's name as the anchor.
 */
#include "ui/app/help_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fotorake
{

QString HelpFolder()
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        program + QStringLiteral("/help"),
        program + QStringLiteral("/../share/fotorake/help"),
        QStringLiteral(FOTORAKE_SOURCE_HELP),
    };
    // The first folder that holds index.htm wins: beside the program, then the share folder, then
    // the source tree.
    for (const QString& folder : candidates)
    {
        if (QFileInfo::exists(folder + QStringLiteral("/index.htm")))
            return QDir::cleanPath(folder);
    }
    // When none holds index.htm, the source-tree folder is returned anyway, and URLs are still
    // built into it.
    return QDir::cleanPath(candidates[2]);
}

QUrl HelpPage(const QString& page, const QString& anchor)
{
    QUrl url = QUrl::fromLocalFile(HelpFolder() + QLatin1Char('/') + page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QUrl CommandHelp(const CommandRow& row)
{
    return HelpPage(QStringLiteral("commands.htm"),
                    QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
}

} // namespace fotorake
