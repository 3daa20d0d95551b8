/*
 * Turns command-table rows into Qt texts and context menus. Texts are translated under the Command
 * context that the table's QT_TRANSLATE_NOOP markers use. FillContextMenu walks
 * ContextMenuCommands for one place and asks actionFor for each row's action.
 */
#include "ui/main/command_menus.h"

#include <string>

#include <QCoreApplication>
#include <QMenu>

namespace fotorake
{

QString CommandText(std::string_view text)
{
    // translate() takes a zero-terminated text.
    return QCoreApplication::translate("Command", std::string(text).c_str());
}

QString ActionText(const CommandRow& row)
{
    const QString text = CommandText(row.menuText);
    // With a key, Qt shows the shortcut itself, so only the part before the tab stays: &New Task,
    // tab, Ctrl+T becomes &New Task. Without a key, Delete keeps its tab and Del hint.
    return row.key.empty() ? text : text.section(QLatin1Char('\t'), 0, 0);
}

QString ContextMenuName(CommandPlace place)
{
    switch (place)
    {
    case kInTaskMenu:
        return QStringLiteral("taskMenu");
    case kInProfileMenu:
        return QStringLiteral("profileMenu");
    case kInPicturesMenu:
        return QStringLiteral("picturesMenu");
    case kInSearchMenu:
        return QStringLiteral("searchMenu");
    case kInViewerMenu:
        return QStringLiteral("viewerMenu");
    case kInNoContextMenu:
        break;
    }
    // kInNoContextMenu, and any unlisted value, has no menu name.
    return {};
}

void FillContextMenu(QMenu& menu, CommandPlace place, const std::function<QAction*(const CommandRow&)>& actionFor)
{
    QMenu* submenu = nullptr;
    std::string_view submenuPath;
    for (const CommandRow* row : ContextMenuCommands(place))
    {
        if (row == nullptr)
        {
            menu.addSeparator();
            continue;
        }
        const auto slash = row->menu.rfind('/');
        if (slash == std::string_view::npos)
        {
            menu.addAction(actionFor(*row));
            continue;
        }
        // A row whose path has a slash goes into a submenu titled with the text after the last
        // slash. Consecutive rows with the same path share that submenu, and a different path
        // opens a new one. A null row adds its separator to the outer menu and leaves the current
        // submenu in place.
        if (submenu == nullptr || submenuPath != row->menu)
        {
            const std::string_view title = row->menu.substr(slash + 1);
            submenu = menu.addMenu(CommandText(title));
            submenu->setObjectName(menu.objectName() + QStringLiteral("Submenu"));
            submenuPath = row->menu;
        }
        submenu->addAction(actionFor(*row));
    }
}

} // namespace fotorake
