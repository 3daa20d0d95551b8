/*
 * Checks that the command table and the main window agree: each table row becomes a named QAction
 * carrying the row's menu text, key, status tip and tool tip, and the toolbar, menus and help page
 * list the commands in a fixed order. EnableRules feeds hand-built UiState values through
 * CommandEnabled, while LiveActionsFollowTheState drives a started frame and watches its actions
 * change. Most tests build a FrameFixture and call Start, which returns the MainWindow to inspect.
 * The layout test starts three frames on one fixture, so the window state saved on each close is
 * read by the next start.
 */
#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "tests/ui/frame_fixture.h"
#include "ui/app/help_pages.h"
#include "ui/app/resources.h"
#include "ui/main/command_table.h"
#include "ui/main/main_window.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"

using namespace fotorake;

namespace
{
// Converts the table's UTF-8 string views to QString, passing the length so the view needs no
// terminating NUL.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every command whose rule holds in the state.
QList<Command> EnabledIn(const UiState& state)
{
    // Walks the table in row order and keeps each row's command whose rule holds; EnableRules only
    // checks membership, not order.
    QList<Command> enabled;
    for (const CommandRow& row : CommandTable())
    {
        if (CommandEnabled(row.command, state))
            enabled.push_back(row.command);
    }
    return enabled;
}
} // namespace

class CommandTableTest final : public QObject
{
    Q_OBJECT

private slots:
    void EveryCommandIsAnActionWithItsTexts()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        for (const CommandRow& row : CommandTable())
        {
            // Each action is found by its object name, which must equal the row's name, and must
            // be the same object that frame.Action returns for the row's command.
            auto* action = frame.findChild<QAction*>(Text(row.name));
            QVERIFY2(action != nullptr, qPrintable(Text(row.name)));
            QCOMPARE(frame.Action(row.command), action);
            const QString menuText = Text(row.menuText);
            // Only the part before a tab is compared, so a key hint after the tab in either text
            // does not affect the check; for example "Delete\tDel" compares as "Delete".
            QCOMPARE(action->text().section(QLatin1Char('\t'), 0, 0), menuText.section(QLatin1Char('\t'), 0, 0));
            QCOMPARE(action->shortcut(), QKeySequence(Text(row.key)));
            const QString prompt = Text(row.prompt);
            // The prompt's first line becomes the status tip; when the prompt has a newline,
            // everything after the first one is expected as the tool tip, and a one-line prompt
            // leaves the tool tip unchecked.
            QCOMPARE(action->statusTip(), prompt.section(QLatin1Char('\n'), 0, 0));
            if (prompt.contains(QLatin1Char('\n')))
                QCOMPARE(action->toolTip(), prompt.section(QLatin1Char('\n'), 1));
        }
        // Keys the lists and the viewer handle are shown, not bound.
        QCOMPARE(frame.Action(Command::DeletePicture)->text(), QStringLiteral("Delete\tDel"));
        // The menu text still shows Del after the tab, yet the action holds no shortcut, while the
        // checked-items variant below does own Ctrl+Del.
        QVERIFY(frame.Action(Command::DeletePicture)->shortcut().isEmpty());
        QCOMPARE(frame.Action(Command::DeleteChecked)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
        QCOMPARE(frame.Action(Command::WhatsThis)->shortcut(), QKeySequence(QStringLiteral("Shift+F1")));
    }

    void ToolbarShowsItsCommandsInGroups()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        // The toolbar is looked up by the object name "toolbar"; the layout test below depends on
        // the same name.
        auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
        QVERIFY(toolbar != nullptr);
        QStringList shown;
        for (QAction* action : toolbar->actions())
            shown.push_back(action->isSeparator() ? QStringLiteral("|") : action->objectName());
        const QString expected = QStringLiteral(
            "new-task remove-task | start pause abort | new-project open-project save-project | "
            "search-pictures options similar-pictures | delete-picture copy-picture move-picture picture-properties | "
            "thumbnail-mode detail-mode | about whats-this");
        // Any added, dropped or moved button or separator changes the joined string and fails the
        // comparison.
        QCOMPARE(shown.join(QLatin1Char(' ')), expected);
    }

    void EveryCommandHasItsHelpTopicAndEveryToolbarButtonItsIcon()
    {
        // Reads the help page from disk as raw bytes; the test fails if the help folder has no
        // commands.htm.
        QFile page(HelpFolder() + QStringLiteral("/commands.htm"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray topics = page.readAll();
        for (const CommandRow& row : CommandTable())
        {
            const QString anchor = QStringLiteral("id=\"%1\"").arg(Text(row.name));
            // Every row needs an element whose id attribute equals its name, for example
            // id="new-task" for the row named new-task.
            QVERIFY2(topics.contains(anchor.toUtf8()), qPrintable(anchor));
            // The help link for a row must end in a fragment naming that same anchor, so it lands
            // on the row's topic.
            QCOMPARE(CommandHelp(row).fragment(), Text(row.name));
        }
        for (const CommandRow* row : ToolbarCommands())
        {
            // Null entries are skipped; every non-null toolbar entry must resolve to an icon.
            if (row != nullptr)
                QVERIFY2(!CommandIcon(*row).isNull(), qPrintable(Text(row->name)));
        }
    }

    // The layout of an older version names the toolbar by its command's number; it is read once and
    // saved under the toolbar's name.
    void ALayoutWithTheToolbarsOldNameIsRestoredAndSavedAnew()
    {
        // The fixture outlives each frame, so its settings keep the state saved on close for the
        // next Start.
        FrameFixture f;
        {
            MainWindow& frame = f.Start();
            auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
            QVERIFY(toolbar != nullptr);
            // Renaming the toolbar to the old number-based name before closing makes the saved
            // state record it under that name, as an older layout would.
            toolbar->setObjectName(QStringLiteral("c59392"));
            // Toggling hides the toolbar, so a later start can tell whether the state was read: a
            // toolbar that comes back visible means the saved entry was missed.
            frame.Action(Command::ToggleToolbar)->trigger();
            QVERIFY(toolbar->isHidden());
            QVERIFY(frame.close());
        }
        // Round 0 reads the state written under the old name, round 1 the state that round 0
        // saved, so both the conversion and the rewritten layout are checked.
        for (int round = 0; round < 2; ++round)
        {
            MainWindow& frame = f.Start();
            auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
            QVERIFY2(toolbar != nullptr, "restoring keeps the new name");
            QVERIFY2(toolbar->isHidden(), round == 0 ? "read from the old name" : "read from the new name");
            // The toggle action's check mark must follow the restored, hidden toolbar.
            QVERIFY(!frame.Action(Command::ToggleToolbar)->isChecked());
            QVERIFY(frame.close());
            const QByteArray saved =
                QByteArray::fromBase64(QByteArray::fromStdString(*f.settings.Get("WindowsInfo", "State")));
            // These 11 bytes are the old name's characters each beside a zero byte, the way
            // two-byte text is stored, so finding them means the old name was written back.
            QVERIFY(!saved.contains(QByteArray("c\0"
                                               "5\0"
                                               "9\0"
                                               "3\0"
                                               "9\0"
                                               "2",
                                               11)));
        }
    }

    void MenusInOrder()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        QStringList menus;
        for (QAction* action : frame.menuBar()->actions())
            menus.push_back(action->text());
        // The texts keep their & marks, so the mnemonic letters are part of what is compared.
        QCOMPARE(menus, (QStringList{QStringLiteral("&Project"), QStringLiteral("&Task"), QStringLiteral("Pro&file"),
                                     QStringLiteral("Pi&cture"), QStringLiteral("&View"), QStringLiteral("&Help")}));
    }

    // Each row sets four flags and the recent count, then lists commands that must be enabled and
    // ones that must be disabled; commands in neither list are not checked for that row.
    void EnableRules_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("profilesTab");
        QTest::addColumn<bool>("taskSelected");
        QTest::addColumn<bool>("autoSelect");
        QTest::addColumn<int>("recent");
        QTest::addColumn<QList<Command>>("enabled");
        QTest::addColumn<QList<Command>>("disabled");

        // Profiles tab: the project and task commands go, the profile ones come.
        QTest::newRow("profiles tab") << false << true << true << false << 1
                                      << QList<Command>{Command::NewProfile, Command::RenameProfile,
                                                        Command::SaveProject, Command::Start, Command::Options}
                                      << QList<Command>{Command::NewProject,      Command::OpenProject,
                                                        Command::SearchPictures,  Command::NewTask,
                                                        Command::RenameTask,      Command::EnableAllTasks,
                                                        Command::DisableAllTasks, Command::RemoveTask};
        // A run: no lifecycle, options, bulk or database commands; Pause and Abort.
        QTest::newRow("running") << true << false << true << false << 1
                                 << QList<Command>{Command::Pause, Command::Abort, Command::NewTask,
                                                   Command::SaveProject}
                                 << QList<Command>{Command::Start,
                                                   Command::Options,
                                                   Command::CheckNone,
                                                   Command::CheckAll,
                                                   Command::InvertChecked,
                                                   Command::DeleteChecked,
                                                   Command::CopyChecked,
                                                   Command::MoveChecked,
                                                   Command::RebuildThumbnails,
                                                   Command::OptimizeThumbnails,
                                                   Command::OptimizeProjectData,
                                                   Command::SetPassword,
                                                   Command::NewProject,
                                                   Command::OpenProject,
                                                   Command::RemoveTask,
                                                   Command::RemoveProfile,
                                                   Command::RecentProjects};
        // Idle on the tasks tab with a task selected: the lifecycle and project commands are on,
        // the run controls and the profile commands off.
        QTest::newRow("idle") << false << false << true << false << 1
                              << QList<Command>{Command::Start,       Command::Options,    Command::NewProject,
                                                Command::OpenProject, Command::RemoveTask, Command::RecentProjects,
                                                Command::SetPassword}
                              << QList<Command>{Command::Pause, Command::Abort, Command::NewProfile,
                                                Command::RemoveProfile, Command::RenameProfile};
        // The project root carries no task.
        QTest::newRow("root selected") << false << false << false << false << 0
                                       << QList<Command>{Command::NewTask, Command::RenameTask}
                                       << QList<Command>{Command::RemoveTask, Command::RecentProjects};
    }

    void EnableRules()
    {
        QFETCH(bool, running);
        QFETCH(bool, profilesTab);
        QFETCH(bool, taskSelected);
        QFETCH(bool, autoSelect);
        QFETCH(int, recent);
        QFETCH(QList<Command>, enabled);
        QFETCH(QList<Command>, disabled);
        UiState state;
        state.running = running;
        state.profilesTab = profilesTab;
        state.taskItemSelected = taskSelected;
        // Fixed at true for every row, so the data never varies it.
        state.profileItemSelected = true;
        state.autoSelect = autoSelect;
        state.recentCount = recent;
        const QList<Command> on = EnabledIn(state);
        for (Command command : enabled)
            QVERIFY2(on.contains(command), qPrintable(Text(CommandInfo(command).name)));
        for (Command command : disabled)
            QVERIFY2(!on.contains(command), qPrintable(Text(CommandInfo(command).name)));
    }

    void EditingCommandsFollowAutoSelectDuringARun()
    {
        UiState state;
        state.hasPicture = true;
        state.running = true;
        // During a run, Delete, Copy and Move on the shown picture are allowed only while
        // autoSelect is off; the flag is set both ways for each command.
        for (Command command : {Command::DeletePicture, Command::CopyPicture, Command::MovePicture})
        {
            state.autoSelect = false;
            QVERIFY(CommandEnabled(command, state));
            state.autoSelect = true;
            QVERIFY(!CommandEnabled(command, state));
        }
        state.hasPicture = false;
        state.running = false;
        // Delete needs a shown picture even when nothing runs.
        QVERIFY(!CommandEnabled(Command::DeletePicture, state));
        QVERIFY2(CommandEnabled(Command::WallpaperRestore, state), "Restore needs no picture");
    }

    void LiveActionsFollowTheState()
    {
        FrameFixture f;
        // Starts on a project file with one task named one; the tree's first top-level item is the
        // project root and its first child that task.
        MainWindow& frame = f.Start(QString::fromStdString(f.MakeProject("p.FRP", {QStringLiteral("one")}).string()));
        // QTRY_VERIFY retries because the actions may change only after pending events are
        // processed.
        QTRY_VERIFY(frame.Action(Command::Start)->isEnabled());
        QVERIFY2(!frame.Action(Command::RemoveTask)->isEnabled(), "the root is selected");
        QVERIFY2(frame.Action(Command::RecentProjects)->isVisible() == false, "the entries stand in its place");

        StateTree* tree = frame.ProjectWindow()->TaskTree();
        // Selecting the task instead of the root makes RemoveTask available.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        QTRY_VERIFY(frame.Action(Command::RemoveTask)->isEnabled());

        // SetRunning switches the run state directly, with no search behind it.
        frame.SetRunning(true);
        QTRY_VERIFY(!frame.Action(Command::Start)->isEnabled());
        QVERIFY(frame.Action(Command::Pause)->isEnabled());
        QVERIFY(!frame.Action(Command::RemoveTask)->isEnabled());
        // The entry named recent1 goes off during a run, just as RecentProjects does in the
        // running row of EnableRules.
        QVERIFY2(!frame.findChild<QAction*>(QStringLiteral("recent1"))->isEnabled(), "no project swap in a run");
        // Ends the run again so the tab switch below is tested on its own.
        frame.SetRunning(false);

        // Index 1 is the profiles tab, matching the profiles tab row of EnableRules.
        frame.ProjectWindow()->Tabs()->setCurrentIndex(1);
        QTRY_VERIFY(frame.Action(Command::NewProfile)->isEnabled());
        QVERIFY(!frame.Action(Command::NewProject)->isEnabled());
        QVERIFY(!frame.Action(Command::NewTask)->isEnabled());
        QVERIFY2(!frame.Action(Command::ThumbnailMode)->isEnabled(), "no picture view while the profile editor shows");
    }

    void EmptyRecentListShowsTheDisabledPlaceholder()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        // A fresh fixture has no recent entries, so the placeholder stays visible but disabled,
        // unlike the project start above where entries replace it.
        QTRY_VERIFY(!frame.Action(Command::RecentProjects)->isEnabled());
        QVERIFY(frame.Action(Command::RecentProjects)->isVisible());
    }
};

QTEST_MAIN(CommandTableTest)
#include "command_table_test.moc"
