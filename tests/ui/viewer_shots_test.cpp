/*
 * Takes screenshots of the preview pane and the full-screen viewer: a wide PNG in the docked
 * preview, the viewer scrolled at full size, its context menu, the fit-picture mode, and an
 * animated GIF. Each picture is written to the fixture's folder and handed to the preview, whose
 * jobs are waited for before the shot. The viewer is opened and closed through the frame's
 * commands, as a user would.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "tests/support/test_pictures.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/screenshots.h"
#include "tests/ui/test_files.h"
#include "ui/main/main_window.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"

using namespace fotorake;

namespace
{
// build/screenshots/18-<screen>.png.
void Shoot(QWidget* window, const QString& screen)
{
    // Every shot of this file carries the "18-" prefix before the screen's name.
    ShootWindow(window, QStringLiteral("18-") + screen);
}

void ShowInPane(MainWindow& frame, const QString& path)
{
    frame.Preview()->ShowPicture(path, nullptr);
    // Blocks until the pane's jobs end; processing events then lets their queued results reach the
    // widgets before a shot is taken.
    frame.Preview()->WaitForJobs();
    QApplication::processEvents();
}
} // namespace

class ViewerShotsTest final : public QObject
{
    Q_OBJECT

private slots:
    void PreviewAndViewerScreens()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        frame.showNormal();
        frame.resize(1000, 700);
        // A 3000 by 1000 picture is far wider than the 1000 by 700 frame, so it has to be scaled
        // down in the docked preview.
        ShowInPane(frame, WriteTestFile(f.dir, "landscape.png", MakePng(3000, 1000, 2, 8).bytes));
        Shoot(&frame, QStringLiteral("preview-dock"));

        frame.Action(Command::ViewPicture)->trigger();
        FullScreenViewer* viewer = frame.Viewer();
        // Ten Right presses move the full-size picture away from its starting position before the
        // shot.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(viewer, Qt::Key_Right);
        Shoot(viewer, QStringLiteral("full-size-scrolled"));

        // The timer is set before the event is sent so that it fires while the menu opened by that
        // event is up; it grabs only the menu and closes it so the test can continue.
        QTimer::singleShot(300,
                           []
                           {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               QVERIFY(menu != nullptr);
                               menu->grab().save(ShotsFolder() + QStringLiteral("/18-viewer-menu.png"));
                               menu->close();
                           });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(200, 200), viewer->mapToGlobal(QPoint(200, 200)));
        QApplication::sendEvent(viewer, &menuEvent);

        // Changing the option alone does not redraw the viewer; Render and update are called so
        // the shot shows the new mode.
        f.options.fitPage = 0;
        viewer->Render();
        viewer->update();
        Shoot(viewer, QStringLiteral("fit-picture"));
        frame.Action(Command::CloseViewer)->trigger();

        // Three frames: a full-size background, a smaller frame with disposal 2, and one with
        // transparent index 3.
        ShowInPane(
            frame,
            WriteTestFile(
                f.dir, "animation.gif",
                MakeAnimatedGif(
                    120, 90,
                    {{.width = 120, .height = 90, .colourIndex = 5},
                     {.left = 20, .top = 20, .width = 40, .height = 30, .colourIndex = 9, .disposal = 2},
                     {.left = 60, .top = 40, .width = 50, .height = 40, .colourIndex = 12, .transparentIndex = 3}})));
        frame.Action(Command::ViewPicture)->trigger();
        Shoot(viewer, QStringLiteral("animated-gif"));
        frame.Action(Command::CloseViewer)->trigger();
    }
};

QTEST_MAIN(ViewerShotsTest)
#include "viewer_shots_test.moc"
