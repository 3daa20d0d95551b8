/*
 * Keeps the recent-project list in memory and mirrors it to a settings section under keys File1 to
 * File6. Read skips empty values, so gaps close up; Write stores entries in order and removes keys
 * past the list's end, so a shorter list leaves no stale keys. Add moves a path to the front and
 * trims the list to kSize.
 */
#include "ui/main/recent_projects.h"

#include <QFileInfo>

#include "platform/settings_store.h"

namespace fotorake
{

namespace
{
const std::string kSection = "Recent File List";

std::string Key(int index)
{
    return "File" + std::to_string(index + 1);
}
} // namespace

void RecentProjects::Read(const SettingsStore& settings)
{
    entries_.clear();
    for (int index = 0; index < kSize; ++index)
    {
        const std::string path = settings.GetString(kSection, Key(index), "");
        if (!path.empty())
            entries_.push_back(QString::fromStdString(path));
    }
}

void RecentProjects::Write(SettingsStore& settings) const
{
    for (int index = 0; index < kSize; ++index)
    {
        if (index < entries_.size())
            settings.Set(kSection, Key(index), entries_[index].toStdString());
        else
            settings.Remove(kSection, Key(index));
    }
}

void RecentProjects::Add(const QString& path)
{
    entries_.removeAll(path);
    entries_.push_front(path);
    while (entries_.size() > kSize)
        entries_.pop_back();
}

QString RecentProjects::MenuText(int index, const QString& path)
{
    constexpr int kShown = 30;
    QString shown = path;
    if (shown.size() > kShown)
    {
        const QString name = QFileInfo(path).fileName();
        const QString ellipsis = QStringLiteral("...");
        // E.g. a 50-character path with a 12-character name keeps 30-12-3-1 = 14 leading
        // characters, then "...", "/" and the name, giving 30 characters.
        shown = name.size() + ellipsis.size() + 1 >= kShown
                    ? name.right(kShown)
                    : path.left(kShown - name.size() - ellipsis.size() - 1) + ellipsis + QLatin1Char('/') + name;
    }
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace fotorake
