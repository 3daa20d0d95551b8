#include <QAction>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "tests/ui/frame_fixture.h"
#include "ui/command_table.h"
#include "ui/docking_wnd.h"
#include "ui/main_frame.h"
#include "ui/state_tree_ctrl.h"

namespace
{
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every command whose rule holds in the state.
QList<int> EnabledIn(const UiState& state)
{
    QList<int> enabled;
    for (const CommandRow& row : CommandTable())
    {
        if (CommandEnabled(row.number, state))
            enabled.push_back(row.number);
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
        CMainFrame& frame = f.Start();
        for (const CommandRow& row : CommandTable())
        {
            auto* action = frame.findChild<QAction*>(QStringLiteral("cmd%1").arg(row.number));
            QVERIFY2(action != nullptr, qPrintable(QString::number(row.number)));
            const QString menuText = Text(row.menuText);
            QCOMPARE(action->text().section(QLatin1Char('\t'), 0, 0), menuText.section(QLatin1Char('\t'), 0, 0));
            QCOMPARE(action->shortcut(), QKeySequence(Text(row.key)));
            const QString prompt = Text(row.prompt);
            QCOMPARE(action->statusTip(), prompt.section(QLatin1Char('\n'), 0, 0));
            if (prompt.contains(QLatin1Char('\n')))
                QCOMPARE(action->toolTip(), prompt.section(QLatin1Char('\n'), 1));
        }
        // Keys the lists and the viewer handle are shown, not bound.
        QCOMPARE(frame.Action(32844)->text(), QStringLiteral("Delete\tDel"));
        QVERIFY(frame.Action(32844)->shortcut().isEmpty());
        QCOMPARE(frame.Action(32864)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
        QCOMPARE(frame.Action(57669)->shortcut(), QKeySequence(QStringLiteral("Shift+F1")));
    }

    void ToolbarFollowsToolbar128()
    {
        FrameFixture f;
        CMainFrame& frame = f.Start();
        auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("c59392"));
        QVERIFY(toolbar != nullptr);
        QStringList shown;
        for (QAction* action : toolbar->actions())
            shown.push_back(action->isSeparator() ? QStringLiteral("0") : action->objectName().mid(3));
        const QString expected = QStringLiteral("32821 32822 0 32800 32792 32813 0 57600 57601 57603 0 32827 32799 0 "
                                                "32844 32845 32846 32849 0 32835 32836 0 57664 57669");
        QCOMPARE(shown.join(QLatin1Char(' ')), expected);
    }

    void MenusInOrder()
    {
        FrameFixture f;
        CMainFrame& frame = f.Start();
        QStringList menus;
        for (QAction* action : frame.menuBar()->actions())
            menus.push_back(action->text());
        QCOMPARE(menus, (QStringList{QStringLiteral("&Project"), QStringLiteral("&Task"), QStringLiteral("Pro&file"),
                                     QStringLiteral("Pi&cture"), QStringLiteral("&View"), QStringLiteral("&Help")}));
    }

    void EnableRules_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("profilesTab");
        QTest::addColumn<bool>("taskSelected");
        QTest::addColumn<bool>("autoSelect");
        QTest::addColumn<int>("recent");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QList<int>>("disabled");

        // Profiles tab: the project and task commands go, the profile ones come.
        QTest::newRow("profiles tab") << false << true << true << false << 1
                                      << QList<int>{32828, 32841, 57603, 32800, 32799}
                                      << QList<int>{57600, 57601, 32827, 32821, 32803, 32797, 32798, 32822};
        // A run: no lifecycle, options, bulk or database commands; Pause and Abort.
        QTest::newRow("running") << true << false << true << false << 1 << QList<int>{32792, 32813, 32821, 57603}
                                 << QList<int>{32800,
                                               32799,
                                               32860,
                                               32859,
                                               32858,
                                               32864,
                                               32869,
                                               32862,
                                               32887,
                                               32888,
                                               32889,
                                               32891,
                                               57600,
                                               57601,
                                               32822,
                                               32829,
                                               kRecentProjectsCommand};
        QTest::newRow("idle") << false << false << true << false << 1
                              << QList<int>{32800, 32799, 57600, 57601, 32822, kRecentProjectsCommand, 32891}
                              << QList<int>{32792, 32813, 32828, 32829, 32841};
        // The project root carries no task.
        QTest::newRow("root selected") << false << false << false << false << 0 << QList<int>{32821, 32803}
                                       << QList<int>{32822, kRecentProjectsCommand};
    }

    void EnableRules()
    {
        QFETCH(bool, running);
        QFETCH(bool, profilesTab);
        QFETCH(bool, taskSelected);
        QFETCH(bool, autoSelect);
        QFETCH(int, recent);
        QFETCH(QList<int>, enabled);
        QFETCH(QList<int>, disabled);
        UiState state;
        state.running = running;
        state.profilesTab = profilesTab;
        state.taskItemSelected = taskSelected;
        state.profileItemSelected = true;
        state.autoSelect = autoSelect;
        state.recentCount = recent;
        const QList<int> on = EnabledIn(state);
        for (int command : enabled)
            QVERIFY2(on.contains(command), qPrintable(QString::number(command)));
        for (int command : disabled)
            QVERIFY2(!on.contains(command), qPrintable(QString::number(command)));
    }

    void EditingCommandsFollowAutoSelectDuringARun()
    {
        UiState state;
        state.hasPicture = true;
        state.running = true;
        for (int command : {32844, 32845, 32846})
        {
            state.autoSelect = false;
            QVERIFY(CommandEnabled(command, state));
            state.autoSelect = true;
            QVERIFY(!CommandEnabled(command, state));
        }
        state.hasPicture = false;
        state.running = false;
        QVERIFY(!CommandEnabled(32844, state));
        QVERIFY2(CommandEnabled(32886, state), "Restore needs no picture");
    }

    void LiveActionsFollowTheState()
    {
        FrameFixture f;
        CMainFrame& frame = f.Start(QString::fromStdString(f.MakeProject("p.FRP", {QStringLiteral("one")}).string()));
        QTRY_VERIFY(frame.Action(32800)->isEnabled());
        QVERIFY2(!frame.Action(32822)->isEnabled(), "the root is selected");
        QVERIFY2(frame.Action(kRecentProjectsCommand)->isVisible() == false, "the entries stand in its place");

        CStateTreeCtrl* tree = frame.ProjectWindow()->TaskTree();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        QTRY_VERIFY(frame.Action(32822)->isEnabled());

        frame.SetRunning(true);
        QTRY_VERIFY(!frame.Action(32800)->isEnabled());
        QVERIFY(frame.Action(32792)->isEnabled());
        QVERIFY(!frame.Action(32822)->isEnabled());
        QVERIFY2(!frame.findChild<QAction*>(QStringLiteral("recent1"))->isEnabled(), "no project swap in a run");
        frame.SetRunning(false);

        frame.ProjectWindow()->Tabs()->setCurrentIndex(1);
        QTRY_VERIFY(frame.Action(32828)->isEnabled());
        QVERIFY(!frame.Action(57600)->isEnabled());
        QVERIFY(!frame.Action(32821)->isEnabled());
        QVERIFY2(!frame.Action(32835)->isEnabled(), "no picture view while the profile editor shows");
    }

    void EmptyRecentListShowsTheDisabledPlaceholder()
    {
        FrameFixture f;
        CMainFrame& frame = f.Start();
        QTRY_VERIFY(!frame.Action(kRecentProjectsCommand)->isEnabled());
        QVERIFY(frame.Action(kRecentProjectsCommand)->isVisible());
    }
};

QTEST_MAIN(CommandTableTest)
#include "command_table_test.moc"
