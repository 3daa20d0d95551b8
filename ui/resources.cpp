#include "ui/resources.h"

#include <QFile>

namespace
{
struct ThemedCommand
{
    int command;
    const char* themeName;
};

// Standard commands take the desktop theme's icon; ours stand in when the theme lacks it.
constexpr ThemedCommand kThemed[] = {
    {57600, "document-new"},
    {57601, "document-open"},
    {57603, "document-save"},
    {32821, "list-add"},
    {32822, "list-remove"},
    {32800, "media-playback-start"},
    {32792, "media-playback-pause"},
    {32813, "media-playback-stop"},
    {32827, "edit-find"},
    {32799, "preferences-system"},
    {32844, "edit-delete"},
    {32845, "edit-copy"},
    {32846, "go-jump"},
    {32849, "document-properties"},
    {32835, "view-list-icons"},
    {32836, "view-list-details"},
    {57664, "help-about"},
    {57669, "help-contextual"},
};

QString IconFile(int id)
{
    return QStringLiteral(":/icons/%1.svg").arg(id);
}
} // namespace

// The icons are compiled into this static library; naming its initialiser keeps it linked in.
static bool LoadResources()
{
    Q_INIT_RESOURCE(resources);
    return true;
}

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

QIcon CommandIcon(int command)
{
    EnsureResources();
    const QString file = IconFile(command);
    if (!QFile::exists(file))
        return {};
    for (const ThemedCommand& themed : kThemed)
    {
        if (themed.command == command)
            return QIcon::fromTheme(QString::fromLatin1(themed.themeName), QIcon(file));
    }
    return QIcon(file);
}
