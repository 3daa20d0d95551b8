/*
 * Screenshots a newcomer's first session on the whole screen: a new project, a task added through
 * the wizard pointing at a local gallery server, a run that downloads its eight pictures, browsing
 * and paging in the viewer, a centred wallpaper set through a fake desktop that records its
 * gsettings calls, and the report opened in a browser. Dialogs and prompts are answered through
 * the fixture's queued save files, prompter and recorded URLs, and the wizard through WhenModal.
 * Steps that depend on the run or on decoding wait with QTRY macros and timeouts instead of fixed
 * pauses.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "platform/prompter.h"
#include "tests/ui/fake_desktop.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/gallery_server.h"
#include "tests/ui/screenshots.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/pictures_view.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/run/gui_run.h"
#include "ui/run/monitor_view.h"
#include "ui/run/report_view.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"
#include "ui/viewer/wallpaper_command.h"

using namespace fotorake;

using namespace std::chrono_literals;

namespace
{
// build/screenshots/18-walkthrough-<n>-<step>.png: the whole screen, as the newcomer sees it.
void Shoot(int step, const QString& name)
{
    // The step number and the name fill the two placeholders in that order.
    ShootScreen(QStringLiteral("18-walkthrough-%1-%2").arg(step).arg(name));
}

void PressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

class WalkthroughTest final : public QObject
{
    Q_OBJECT

private slots:
    // A newcomer's first session: a project, a task from the wizard, a run over a small gallery, its
    // pictures, the viewer, the wallpaper, and the report with its error log.
    void FirstSession()
    {
        // The gallery the task points at; after the run the library must hold eight pictures.
        GalleryServer site(8, 60ms);
        FrameFixture f;
        // The fake desktop stands for GNOME, so setting a wallpaper shows up as gsettings calls
        // that Calls() returns.
        const FakeDesktop desktop(f.dir, "GNOME");
        f.options.threads = 2;
        f.options.delay = 0;
        f.options.picturesPerPage = 6;
        MainWindow& frame = f.Start();
        frame.showNormal(); // no window manager maximises it here
        // The window covers the screen's available area except for 40 pixels at the bottom.
        frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, 0, -40));
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // Processing events first lets pending enable rules apply before NewProject is checked.
        QApplication::processEvents();
        QVERIFY(frame.Action(Command::NewProject)->isEnabled());
        frame.Action(Command::NewProject)->trigger();
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->text(0), QStringLiteral("New Project"));
        Shoot(1, QStringLiteral("new-project"));

        // Set up before NewTask is triggered: it acts on the next modal widget, the wizard,
        // filling the field named c1038 with the server's start address and clicking the button
        // named c1.
        WhenModal(
            [&site](QWidget* wizard)
            {
                wizard->findChild<QPlainTextEdit*>(QStringLiteral("c1038"))->setPlainText(site.start);
                Shoot(2, QStringLiteral("new-task-wizard"));
                wizard->findChild<QPushButton*>(QStringLiteral("c1"))->click();
            });
        frame.Action(Command::NewTask)->trigger();
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->childCount(), 1);

        // Queued as the answer to a save dialog that Start may raise for the still unsaved
        // project.
        f.saveFiles = {QString::fromStdString((f.dir / "Walk.FRP").string())};
        QApplication::processEvents();
        QVERIFY(frame.Action(Command::Start)->isEnabled());
        frame.Action(Command::Start)->trigger();
        QVERIFY(frame.Running());
        Shoot(3, QStringLiteral("start"));

        // The monitor tab, shown while the run is under way.
        frame.MainTabs()->setCurrentIndex(4);
        // Waits for at least two downloads so the monitor shot shows a run in progress, then for
        // the run to end.
        QTRY_VERIFY_WITH_TIMEOUT(frame.Run().objects.counters.picturesDownloaded >= 2, 30'000);
        Shoot(4, QStringLiteral("monitor"));
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), 60'000);
        // The only message so far is the completion notice; the wallpaper step below must not add
        // another.
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Completed."});
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{8});

        frame.MainTabs()->setCurrentIndex(0);
        StateTree* tree = frame.ProjectWindow()->TaskTree();
        // The project's top item is selected so the pictures view lists the downloaded pictures.
        tree->setCurrentItem(tree->topLevelItem(0));
        PicturesView* view = frame.PicturesTab();
        QTRY_COMPARE(view->PictureCount(), 8);
        view->ShowPage(PicturesView::kFirstPage);
        // With six per page, row 5 is the last row of page 1, so PageDown in the viewer moves on
        // to row 0 of page 2.
        view->List()->SelectRow(5);
        QTRY_VERIFY(frame.Preview()->FullPicture() != nullptr);
        QCOMPARE(frame.Preview()->PicturePath(), view->CurrentPath());
        Shoot(5, QStringLiteral("pictures"));

        QTRY_VERIFY(frame.Action(Command::ViewPicture)->isEnabled());
        PressKey(view->List()->ActiveView(), Qt::Key_Return);
        FullScreenViewer* viewer = frame.Viewer();
        QVERIFY(viewer->FullScreenOn());
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        Shoot(6, QStringLiteral("full-screen"));
        const QString lastOfPageOne = view->CurrentPath();
        PressKey(viewer, Qt::Key_PageDown);
        QTRY_COMPARE(view->CurrentPage(), 2);
        QCOMPARE(view->List()->SelectedRow(), 0);
        QVERIFY(frame.Preview()->PicturePath() != lastOfPageOne);
        // A non-empty drawn size means the viewer has decoded the next picture before the shot.
        QTRY_VERIFY(!viewer->DrawnSize().isEmpty());
        Shoot(7, QStringLiteral("page-down"));
        PressKey(viewer, Qt::Key_Escape);
        QVERIFY(!viewer->FullScreenOn());

        QTRY_VERIFY(frame.Action(Command::WallpaperCentered)->isEnabled());
        frame.Action(Command::WallpaperCentered)->trigger();
        QCOMPARE(f.prompter.messages.size(), std::size_t{1});
        // The expected value is the wallpaper bitmap as a fully encoded file URL, quoted in single
        // quotes as gsettings expects.
        const QString uri =
            QUrl::fromLocalFile(QString::fromStdString(WallpaperBitmapFile().string())).toString(QUrl::FullyEncoded);
        const QStringList calls = desktop.Calls();
        // On failure every recorded call is printed, one per line.
        QVERIFY2(calls.contains(Gsettings("set", "picture-uri", QStringLiteral("'%1'").arg(uri))),
                 qPrintable(calls.join(QLatin1Char('\n'))));
        QVERIFY(calls.contains(Gsettings("set", "picture-options", "'centered'")));
        QVERIFY(std::filesystem::file_size(WallpaperBitmapFile()) > 0);
        Shoot(8, QStringLiteral("wallpaper"));

        frame.MainTabs()->setCurrentIndex(2);
        Shoot(9, QStringLiteral("report"));
        // The button named c1140 opens the report through the fixture, which records the URL
        // instead of launching a browser.
        frame.ReportTab()->findChild<QPushButton*>(QStringLiteral("c1140"))->click();
        QVERIFY(!f.openedUrls.empty());
        const QUrl report = f.openedUrls.back();
        QVERIFY(report.isLocalFile() && QFile::exists(report.toLocalFile()));
        // The report as the newcomer's browser would show it.
        QTextBrowser browser;
        browser.setSource(report);
        browser.setGeometry(frame.geometry().adjusted(60, 60, -60, -60));
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        Shoot(10, QStringLiteral("error-log"));
    }
};

QTEST_MAIN(WalkthroughTest)
#include "walkthrough_test.moc"
