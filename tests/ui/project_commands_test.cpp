/*
 * Drives the main window through a FrameFixture to check the project commands end to end: saving a
 * fresh project under a proposed name, opening by dialog, by path and from a second launch, the
 * recent-file list and its menu text, refusing exit during a run, the help window and a new
 * project. Most cases build a fixture, call Start to get the MainWindow, trigger its QActions and
 * then compare the window title, the task tree, the session and the settings file written in the
 * fixture's temp dir. A few cases call RecentProjects, SingleInstance, MarkFirstRun and
 * ProbeScriptbox directly, without a window.
 */
#include <mutex>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>

#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "ui/app/fotorake_app.h"
#include "ui/app/scriptbox_probe.h"
#include "ui/app/single_instance.h"
#include "ui/dialogs/help_window.h"
#include "ui/main/main_window.h"
#include "ui/main/recent_projects.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"

using namespace fotorake;

class ProjectCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void TakingTheProposalRaisesTheLastNumber()
    {
        FrameFixture f;
        // Pointing LASTPATH at the temp dir makes the save proposal land there, so it can be
        // compared with the Project0000.FRP path built below.
        f.settings.Set("PROJECT", "LASTPATH", f.dir.Path().string());
        MainWindow& frame = f.Start();
        QCOMPARE(frame.windowTitle(), QStringLiteral("New Project \u2014 Fotorake"));
        // Typing into the editor changes the project, so the save is not skipped the way it is for
        // an untouched new project; the URL is checked again after the save.
        frame.TaskEditorPane()
            ->findChild<QLineEdit*>(QStringLiteral("c1038"))
            ->setText(QStringLiteral("http://a.test/"));
        const QString proposal = QString::fromStdString((f.dir / "Project0000.FRP").string());
        // The queued save-dialog answer is the proposal itself, and saveProposals must hold
        // exactly that one offered name.
        f.saveFiles = {proposal};
        frame.Action(Command::SaveProject)->trigger();
        QCOMPARE(f.saveProposals, QStringList{proposal});
        // Taking Project0000 leaves the remembered last number at 1.
        QCOMPARE(f.session.Remembered().lastNumber, 1);
        // The project is called as its file until the user renames it.
        QCOMPARE(frame.windowTitle(), QStringLiteral("Project0000 \u2014 Fotorake"));
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->text(0), QStringLiteral("Project0000"));
        QCOMPARE(frame.TaskEditorPane()->Caption(), QStringLiteral("Project0000"));
        // The saved path becomes the only recent entry.
        QCOMPARE(frame.Recent().Entries(), QStringList{proposal});
        // The editor was stored before the save.
        QCOMPARE(std::string(FieldText(f.session.Project().Records()[0].url)), std::string("http://a.test/"));
    }

    void AnUnchangedNewProjectSavesNothing()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        // With nothing typed, the save neither offers a name nor gives the session a path.
        frame.Action(Command::SaveProject)->trigger();
        QVERIFY(f.saveProposals.isEmpty());
        QVERIFY(f.session.ProjectPath().empty());
    }

    void WrongPasswordThenCancelGivesANewProject()
    {
        FrameFixture f;
        const auto file = f.MakeProject("locked.FRP", {QStringLiteral("one")});
        // The file gets a password and the session is reset before Start, so the frame meets the
        // locked file only when it opens it as the start project.
        f.session.OpenProject(file);
        static_cast<void>(f.session.WritePassword("pw"));
        f.session.NewProject();
        f.prompter.passwords = {std::string("nope")}; // then Cancel
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        // The rejected password is reported once, and the frame falls back to an empty new
        // project.
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Invalid password."});
        QCOMPARE(frame.windowTitle(), QStringLiteral("New Project \u2014 Fotorake"));
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->text(0), QStringLiteral("New Project"));
    }

    void OpenAndRecentEntries()
    {
        FrameFixture f;
        const auto first = f.MakeProject("first.FRP", {QStringLiteral("a")});
        const auto second = f.MakeProject("second.FRP", {QStringLiteral("b"), QStringLiteral("c")});
        MainWindow& frame = f.Start();
        f.openFiles = {QString::fromStdString(first.string())};
        // The dialog answer opens first.FRP with one task; second.FRP is then opened directly by
        // path, and the newer one leads the recent list.
        frame.Action(Command::OpenProject)->trigger();
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->childCount(), 1);
        frame.OpenProjectByPath(QString::fromStdString(second.string()));
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->childCount(), 2);
        QCOMPARE(frame.Recent().Entries(),
                 (QStringList{QString::fromStdString(second.string()), QString::fromStdString(first.string())}));
        // A fresh store rereads the file from disk, proving the list was written out: File1 holds
        // the newest path, so File2 holds first.FRP.
        IniSettingsStore reread(f.dir / "Fotorake.conf");
        QCOMPARE(reread.GetString("Recent File List", "File2", ""), first.string());
        // The second recent action's text carries its 1-based number as a mnemonic.
        QVERIFY(frame.findChild<QAction*>(QStringLiteral("recent2"))->text().startsWith(QStringLiteral("&2 ")));
    }

    void RecentEntriesShowThirtyCharactersKeepingTheFileName()
    {
        // Index 0 becomes the mnemonic "&1", and a short path is shown unchanged.
        QCOMPARE(RecentProjects::MenuText(0, QStringLiteral("/p/a.FRP")), QStringLiteral("&1 /p/a.FRP"));
        const QString shown =
            RecentProjects::MenuText(5, QStringLiteral("/home/someone/Pictures/harvests/2024/Gallery.FRP"));
        QVERIFY(shown.startsWith(QStringLiteral("&6 ")));
        // The prefix "&6 " is three characters, so the path part is cut to exactly 30, keeping the
        // whole file name behind a leading ellipsis.
        QCOMPARE(shown.size() - 3, 30);
        QVERIFY(shown.endsWith(QStringLiteral(".../Gallery.FRP")));
        // A literal ampersand is doubled, since a Qt menu would otherwise take it as a mnemonic
        // marker.
        QCOMPARE(RecentProjects::MenuText(0, QStringLiteral("/x/R&D.FRP")), QStringLiteral("&1 /x/R&&D.FRP"));
        RecentProjects recent;
        // Eight adds overflow the list; adding /p/3.FRP again moves it to the front instead of
        // duplicating it, and the list stays at six entries.
        for (int n = 0; n < 8; ++n)
            recent.Add(QStringLiteral("/p/%1.FRP").arg(n));
        recent.Add(QStringLiteral("/p/3.FRP"));
        QCOMPARE(recent.Entries().size(), 6);
        QCOMPARE(recent.Entries().front(), QStringLiteral("/p/3.FRP"));
        QCOMPARE(recent.Entries().count(QStringLiteral("/p/3.FRP")), 1);
    }

    void ExitIsRefusedDuringARunAndRemembersTheProject()
    {
        FrameFixture f;
        const auto file = f.MakeProject("p.FRP", {QStringLiteral("a")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        // While running, close() is refused and the prompter gets the message; once running is
        // cleared the same close succeeds and writes the last project and the window state to
        // Fotorake.conf.
        frame.SetRunning(true);
        QVERIFY(!frame.close());
        QCOMPARE(f.prompter.messages,
                 std::vector<std::string>{"The project is still downloading; please abort or pause it first."});
        frame.SetRunning(false);
        QVERIFY(frame.close());
        IniSettingsStore reread(f.dir / "Fotorake.conf");
        QCOMPARE(reread.GetString("PROJECT", "RECENT", ""), file.string());
        QVERIFY(reread.Get("WindowsInfo", "State").has_value());
    }

    void ASecondLaunchHandsItsProjectToTheFirst()
    {
        // Needs the built program's path and is skipped when the variable is unset.
        const QByteArray program = qgetenv("FOTORAKE_GUI");
        if (program.isEmpty())
            QSKIP("FOTORAKE_GUI names the built program");
        FrameFixture f;
        const auto file = f.MakeProject("shared.FRP", {QStringLiteral("x"), QStringLiteral("y")});
        MainWindow& frame = f.Start();
        const QString socket = QString::fromStdString((f.dir / "fotorake.socket").string());
        // This process's own SingleInstance listens on a socket in the temp dir and forwards each
        // received message to the frame's open handler.
        SingleInstance instance(socket);
        QVERIFY(instance.Listen());
        connect(&instance, &SingleInstance::messageReceived, &frame, &MainWindow::OnOpenRequest);

        auto launch = [&](const QString& project)
        {
            QProcess second;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The child gets the temp dir as its runtime and config directory, the same dir that
            // holds the socket listened on above.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(f.dir.Path().string()));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(f.dir.Path().string()));
            second.setProcessEnvironment(environment);
            second.start(QString::fromLocal8Bit(program), {project});
            // The second program waits for our answer, so the event loop runs while it does.
            for (int waited = 0; second.state() != QProcess::NotRunning && waited < 15000; waited += 20)
                QTest::qWait(20);
            return second.state() == QProcess::NotRunning ? second.exitCode() : -1;
        };
        QCOMPARE(launch(QString::fromStdString(file.string())), 0);
        // The handed-over project is opened after the message arrives, so QTRY waits for its two
        // tasks to appear.
        QTRY_COMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->childCount(), 2);
        QCOMPARE(f.session.ProjectPath(), file);

        // During a run the request is refused: the child still exits with 0, but only the
        // downloading message appears and the session keeps the empty new project.
        frame.SetRunning(true);
        f.session.NewProject();
        QCOMPARE(launch(QString::fromStdString(file.string())), 0);
        QTRY_COMPARE(f.prompter.messages.size(), 1u);
        QCOMPARE(f.prompter.messages[0],
                 std::string("The project is still downloading; please abort or pause it first."));
        QVERIFY2(f.session.ProjectPath().empty(), "the request was dropped");
        frame.SetRunning(false);
    }

    void FirstRunIsMarkedOnceWithoutAMessage()
    {
        // MarkFirstRun stores FIRSTRUN as 0; the default of 1 in GetInt makes a missing key fail
        // the check, and a second call leaves the value at 0.
        TempDir dir;
        IniSettingsStore settings(dir / "Fotorake.conf");
        MarkFirstRun(settings);
        IniSettingsStore reread(dir / "Fotorake.conf");
        QCOMPARE(reread.GetInt("DEFAULT", "FIRSTRUN", 1), 0);
        MarkFirstRun(reread);
        QCOMPARE(reread.GetInt("DEFAULT", "FIRSTRUN", 1), 0);
    }

    void AScriptSandboxThatCannotStartIsToldOnce()
    {
        const QByteArray real = qgetenv("FOTORAKE_SCRIPTBOX");
        // The report can be called from the probe's thread, which join waits for, so the vector is
        // guarded by a mutex.
        std::mutex mutex;
        std::vector<std::string> messages;
        auto report = [&](const std::string& message)
        {
            const std::lock_guard lock(mutex);
            messages.push_back(message);
        };
        // A sandbox path that cannot exist must give exactly one message mentioning the script
        // sandbox.
        qputenv("FOTORAKE_SCRIPTBOX", "/nonexistent/fotorake-scriptbox");
        ProbeScriptbox(report).join();
        QCOMPARE(messages.size(), 1u);
        QVERIFY(QString::fromStdString(messages[0]).contains(QStringLiteral("script sandbox")));
        // Without a real sandbox path the working case cannot be checked; otherwise the restored
        // path must give no message at all.
        if (real.isEmpty())
            return;
        qputenv("FOTORAKE_SCRIPTBOX", real);
        messages.clear();
        ProbeScriptbox(report).join();
        QVERIFY(messages.empty());
    }

    // The help opens in the program's own window, so it works without a browser; only the homepage leaves.
    void HelpCommandsOpenTheirPagesInTheHelpWindow()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        // QTRY polls until the action is enabled; F1 must be its shortcut.
        QTRY_VERIFY(frame.Action(Command::HelpContents)->isEnabled());
        QCOMPARE(frame.Action(Command::HelpContents)->shortcut(), QKeySequence(Qt::Key_F1));
        const auto shown = [&frame] { return frame.Help()->Browser()->source(); };

        // Contents shows index.htm from an existing local file with a Contents heading; Index
        // switches to helpindex.htm, and Search stays on that page while focusing the HelpSearch
        // field.
        frame.Action(Command::HelpContents)->trigger();
        QVERIFY(frame.Help()->isVisible());
        QVERIFY(shown().toString().endsWith(QStringLiteral("/index.htm")));
        QVERIFY(shown().isLocalFile() && QFileInfo::exists(shown().toLocalFile()));
        QVERIFY(frame.Help()->Browser()->toPlainText().contains(QStringLiteral("Contents")));
        frame.Action(Command::HelpIndex)->trigger();
        QVERIFY(shown().toString().endsWith(QStringLiteral("/helpindex.htm")));
        frame.Action(Command::HelpSearch)->trigger();
        QTRY_COMPARE(QApplication::focusWidget(), frame.Help()->findChild<QLineEdit*>(QStringLiteral("HelpSearch")));
        QVERIFY(shown().toString().endsWith(QStringLiteral("/helpindex.htm")));
        // No URL may have been opened outside the help window until Homepage, which opens exactly
        // one, with the https scheme.
        QVERIFY(f.openedUrls.empty());

        frame.Action(Command::Homepage)->trigger();
        QCOMPARE(f.openedUrls.size(), 1u);
        QCOMPARE(f.openedUrls[0].scheme(), QStringLiteral("https"));
    }

    void NewProjectShowsTheRootAndThePicturesTab()
    {
        FrameFixture f;
        const auto file = f.MakeProject("p.FRP", {QStringLiteral("a")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        // Tab 3 is chosen first so that New Project's switch back to tab 0 can be seen.
        frame.MainTabs()->setCurrentIndex(3);
        QTRY_VERIFY(frame.Action(Command::NewProject)->isEnabled());
        frame.Action(Command::NewProject)->trigger();
        // The new project has the default root caption and no tasks.
        QCOMPARE(frame.MainTabs()->currentIndex(), 0);
        QCOMPARE(frame.windowTitle(), QStringLiteral("New Project \u2014 Fotorake"));
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->text(0), QStringLiteral("New Project"));
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->childCount(), 0);
    }

    void AStaleSocketIsReplaced()
    {
        TempDir dir;
        const QString path = QString::fromStdString((dir / "s.socket").string());
        // An empty file stands at the socket path; sending to it fails because nothing answers,
        // and Listen must still succeed over it.
        WriteFileBytes(dir / "s.socket", "");
        SingleInstance first(path);
        QVERIFY2(!first.SendToRunning(QStringLiteral("x")), "nobody answers on a stale socket");
        QVERIFY(first.Listen());
    }
};

QTEST_MAIN(ProjectCommandsTest)
#include "project_commands_test.moc"
