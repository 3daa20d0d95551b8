#include "ui/app/resources.h"

#include <QFile>

// The icons are compiled into this static library; naming its initialiser keeps it linked in. Outside
// our namespace, where the resource compiler defines the initialiser.
static bool LoadResources()
{
    Q_INIT_RESOURCE(resources);
    return true;
}

namespace fotorake
{

namespace
{
QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString IconFile(int id)
{
    return QStringLiteral(":/icons/%1.svg").arg(id);
}
} // namespace

static void EnsureResources()
{
    static const bool loaded = LoadResources();
    static_cast<void>(loaded);
}

QIcon ResourceIcon(int id)
{
    EnsureResources();
    return QIcon(IconFile(id));
}

QIcon CommandIcon(const CommandRow& row)
{
    EnsureResources();
    const QString file = QStringLiteral(":/icons/%1.svg").arg(FromView(row.name));
    if (!QFile::exists(file))
        return {};
    // Standard commands take the desktop theme's icon; ours stand in when the theme lacks it.
    if (!row.themeIcon.empty())
        return QIcon::fromTheme(FromView(row.themeIcon), QIcon(file));
    return QIcon(file);
}

} // namespace fotorake
