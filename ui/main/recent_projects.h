#pragma once

#include <QString>
#include <QStringList>

namespace fotorake
{

class SettingsStore;

// The recent-project list: six entries, newest first, kept in section "Recent File List" as "File1" to
// "File6".
class RecentProjects
{
public:
    static constexpr int kSize = 6;

    void Read(const SettingsStore& settings);
    void Write(SettingsStore& settings) const;
    // Puts the path first, removing an older entry of the same path.
    void Add(const QString& path);

    [[nodiscard]] const QStringList& Entries() const { return entries_; }
    // "&1 name" with the path shortened to 30 characters, keeping its file name.
    [[nodiscard]] static QString MenuText(int index, const QString& path);

private:
    QStringList entries_;
};

} // namespace fotorake
