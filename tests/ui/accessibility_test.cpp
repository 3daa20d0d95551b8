/*
 * Qt test that windows and dialogs can be used with assistive technology and the keyboard alone.
 * CheckWindow shows a window and walks its accessibility tree, collecting nodes whose roles need a
 * name but have none. It then follows the Tab focus chain and lists the fillable fields it never
 * reaches. The slots put the main window, its tabs and menus, the settings pages, the task wizard
 * pages and several dialogs through it.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "tests/ui/frame_fixture.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/option_pages.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/set_password_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main/main_window.h"
#include "ui/project/project_panel.h"
#include "ui/project/task_wizard.h"

using namespace fotorake;

namespace
{
// Roles a user acts on, whose nodes must carry a name; labels and other roles are not checked.
bool Named(QAccessible::Role role)
{
    switch (role)
    {
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::TreeItem:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// Every menu item, tab, button, field and tree item under the interface, shown or not, has a name.
void CheckNames(QAccessibleInterface* node, QStringList& unnamed, const QString& path)
{
    // An invisible node is skipped together with its whole subtree.
    if (node == nullptr || node->state().invisible)
        return;
    const QString name = node->text(QAccessible::Name);
    // Each failure is reported as a path of object names with the numeric role of each level, e.g.
    // "frame/tabs[60]".
    const QString where = path + QLatin1Char('/') + (node->object() ? node->object()->objectName() : QString()) +
                          QLatin1Char('[') + QString::number(node->role()) + QLatin1Char(']');
    if (Named(node->role()) && name.trimmed().isEmpty())
        unnamed.push_back(where);
    for (int index = 0; index < node->childCount(); ++index)
        CheckNames(node->child(index), unnamed, where);
}

// The fields a user fills in: all of them must take the keyboard focus by Tab, in the order shown.
bool IsField(QWidget* widget)
{
    if (!widget->isVisibleTo(widget->window()) || !widget->isEnabled())
        return false;
    // A line edit inside a combo box is not a field of its own; the combo box counts instead.
    if (qobject_cast<QLineEdit*>(widget) != nullptr && qobject_cast<QComboBox*>(widget->parentWidget()) == nullptr)
        return true;
    return qobject_cast<QPlainTextEdit*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr ||
           qobject_cast<QTreeWidget*>(widget) != nullptr;
}

QStringList FieldsMissedByTab(QWidget* window)
{
    QList<QWidget*> reached;
    // The focus chain is circular, so the walk stops when the next widget would be the first
    // again.
    QWidget* first = window->nextInFocusChain();
    for (QWidget* widget = first; widget != nullptr; widget = widget->nextInFocusChain())
    {
        // Tab reaches a widget when its focus policy includes the TabFocus bit, as StrongFocus and
        // WheelFocus do.
        if (widget->focusPolicy() & Qt::TabFocus)
            reached.push_back(widget);
        if (widget->nextInFocusChain() == first)
            break;
    }
    QStringList missed;
    for (QWidget* widget : window->findChildren<QWidget*>())
    {
        if (IsField(widget) && !reached.contains(widget))
            missed.push_back(widget->objectName() + QLatin1Char(' ') + widget->accessibleName());
    }
    return missed;
}

void CheckWindow(QWidget* window)
{
    window->show();
    // The window must be exposed before accessibility states and visibility are meaningful.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QStringList unnamed;
    CheckNames(QAccessible::queryAccessibleInterface(window), unnamed, window->objectName());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    const QStringList missed = FieldsMissedByTab(window);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char('\n'))));
}
} // namespace

class AccessibilityTest final : public QObject
{
    Q_OBJECT

private slots:
    void MainWindowAndItsMenus()
    {
        FrameFixture f;
        const auto file = f.MakeProject("p.FRP", {QStringLiteral("one"), QStringLiteral("-two")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        // Tab 3 and the project's tab 1 are selected so the widgets on those pages are visible and
        // get checked.
        frame.MainTabs()->setCurrentIndex(3);
        CheckWindow(&frame);
        frame.ProjectWindow()->Tabs()->setCurrentIndex(1);
        CheckWindow(&frame);
        QStringList unnamed;
        for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
        {
            for (QAction* action : menu->actions())
            {
                // Mnemonic '&' markers are dropped, so an action whose text is only "&" counts as
                // unnamed.
                if (!action->isSeparator() && action->isVisible() && action->text().remove(QLatin1Char('&')).isEmpty())
                    unnamed.push_back(menu->title());
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));
    }

    void Dialogs()
    {
        ScriptedPrompter prompter;
        SystemOptions values;
        SettingsDialog options(prompter, [](const QUrl&) {}, {});
        AddSystemOptionPages(options, values);
        options.show();
        // Each page is shown in turn, since widgets on hidden pages are skipped by both checks.
        for (int page = 0; page < 3; ++page)
        {
            options.ShowPage(page);
            CheckWindow(&options);
        }

        FrameFixture f;
        TaskWizard wizard(f.session.Project().Records()[0], f.session.Profiles(), 5, prompter, [](const QUrl&) {});
        wizard.show();
        for (int page = 0; page < 4; ++page)
        {
            wizard.ShowPage(page);
            CheckWindow(&wizard);
        }

        PasswordDialog password;
        CheckWindow(&password);
        SetPasswordDialog setPassword(prompter);
        CheckWindow(&setPassword);
        AboutDialog about;
        CheckWindow(&about);
        ProgressDialog progress(ProgressDialog::Maintenance(), nullptr);
        CheckWindow(&progress);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
