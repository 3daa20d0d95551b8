#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "tests/support/scripted_prompter.h"
#include "tests/support/test_pictures.h"
#include "ui/viewer/animation_player.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/viewer_source.h"

namespace
{
struct RecordingSource final : ViewerSource
{
    void ShowNextPicture() override { calls.push_back(1); }
    void ShowPreviousPicture() override { calls.push_back(-1); }
    std::vector<int> calls;
};

// A viewer on a 1024 x 768 screen, recording the frame commands it asks for.
struct Viewer
{
    Viewer()
        : window(FullScreenViewer::Seams{[] { return QSize(1024, 768); }, [this] { return fullSizeMode; },
                                         [this](Command command) { commands.push_back(command); }, &prompter},
                 nullptr)
    {
        window.SetSource(&source);
    }
    void Show(int width, int height, bool fullSize = true)
    {
        fullSizeMode = fullSize;
        window.SetStillPicture(std::make_shared<const BgraBitmap>(GradientBitmap(width, height)));
        if (!window.FullScreenOn())
            window.ToggleViewer();
        window.Render();
    }

    ScriptedPrompter prompter;
    bool fullSizeMode = true;
    std::vector<Command> commands;
    RecordingSource source;
    FullScreenViewer window;
};

QStringList MenuTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}
} // namespace

class FullScreenTest final : public QObject
{
    Q_OBJECT

private slots:
    void FullSizeScrollsTheWideSideAndCentresTheOther()
    {
        Viewer viewer;
        viewer.Show(3000, 1000);
        QCOMPARE(viewer.window.DrawnSize(), QSize(2000, 666));
        QVERIFY(viewer.window.ScrollableX());
        QVERIFY(!viewer.window.ScrollableY());
        QCOMPARE(viewer.window.MaxScroll(), QPoint(976, 0));
        QCOMPARE(viewer.window.Offset(), QPoint(0, 51));
        QCOMPARE(viewer.window.cursor().shape(), Qt::OpenHandCursor);
    }

    void FitPictureRendersToTheScreenAndNothingScrolls()
    {
        Viewer viewer;
        viewer.Show(3000, 1000, false);
        QCOMPARE(viewer.window.DrawnSize(), QSize(1024, 341));
        QVERIFY(!viewer.window.ScrollableX() && !viewer.window.ScrollableY());
        QCOMPARE(viewer.window.cursor().shape(), Qt::ArrowCursor);
    }

    void ArrowKeysMoveInUpToFourStepsOfEightAndStopAtTheEdges()
    {
        Viewer viewer;
        viewer.Show(3000, 1000);
        QTest::keyClick(&viewer.window, Qt::Key_Right);
        QCOMPARE(viewer.window.Offset(), QPoint(-32, 51));
        QTest::keyClick(&viewer.window, Qt::Key_Down); // not scrollable that way
        QCOMPARE(viewer.window.Offset(), QPoint(-32, 51));
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true, 3);
        QApplication::sendEvent(&viewer.window, &repeated);
        QCOMPARE(viewer.window.Offset(), QPoint(0, 51));
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(&viewer.window, Qt::Key_Right);
        QCOMPARE(viewer.window.Offset(), QPoint(-976, 51));
    }

    void DraggingFollowsTheMouseOnlyWhereThePictureScrolls()
    {
        Viewer viewer;
        viewer.Show(3000, 1000);
        QTest::mousePress(&viewer.window, Qt::LeftButton, {}, QPoint(500, 400));
        QCOMPARE(viewer.window.cursor().shape(), Qt::ClosedHandCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), QPointF(400, 300), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&viewer.window, &move);
        QCOMPARE(viewer.window.Offset(), QPoint(-100, 51));
        QMouseEvent back(QEvent::MouseMove, QPointF(600, 350), QPointF(600, 350), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&viewer.window, &back);
        QCOMPARE(viewer.window.Offset(), QPoint(0, 51));
        QTest::mouseRelease(&viewer.window, Qt::LeftButton, {}, QPoint(600, 350));
        QCOMPARE(viewer.window.cursor().shape(), Qt::OpenHandCursor);
    }

    void KeysReachTheFrameAndPagingIsQueued()
    {
        Viewer viewer;
        viewer.Show(800, 600);
        QTest::keyClick(&viewer.window, Qt::Key_PageDown);
        QVERIFY(viewer.source.calls.empty()); // the key handler returns first
        QTest::keyClick(&viewer.window, Qt::Key_PageUp);
        QTRY_COMPARE(viewer.source.calls, (std::vector<int>{1, -1}));
        QTest::keyClick(&viewer.window, Qt::Key_Space);
        QTest::keyClick(&viewer.window, Qt::Key_Delete);
        QCOMPARE(viewer.commands, (std::vector<Command>{Command::CheckPicture, Command::DeletePicture}));
        QTest::keyClick(&viewer.window, Qt::Key_Escape);
        QVERIFY(!viewer.window.FullScreenOn());
        QVERIFY(viewer.window.isHidden());
    }

    void InGifModeEnterAndEscapeDoNothingButDoubleClickLeaves()
    {
        AnimationPlayer player;
        QVERIFY(player.Load(QByteArray::fromStdString(MakeGif(40, 30).bytes)));
        Viewer viewer;
        viewer.window.SetGifPlayer(&player);
        viewer.window.ToggleViewer();
        QTest::keyClick(&viewer.window, Qt::Key_Return);
        QTest::keyClick(&viewer.window, Qt::Key_Escape);
        QVERIFY(viewer.window.FullScreenOn());
        QTest::mouseDClick(&viewer.window, Qt::LeftButton);
        QVERIFY(!viewer.window.FullScreenOn());
    }

    void TheMenuHasTheViewersItemsAndCloseLeaves()
    {
        Viewer viewer;
        viewer.Show(800, 600);
        QStringList texts;
        QStringList wallpaperTexts;
        QTimer::singleShot(0,
                           [&]
                           {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               QVERIFY(menu != nullptr);
                               texts = MenuTexts(*menu);
                               for (QAction* action : menu->actions())
                                   if (action->menu() != nullptr)
                                       wallpaperTexts = MenuTexts(*action->menu());
                               menu->findChild<QAction*>(QStringLiteral("shell-open"))->trigger();
                               menu->findChild<QAction*>(QStringLiteral("close-viewer"))->trigger();
                               menu->close();
                           });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewer.window.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&viewer.window, &event);
        // The texts are the main window's: one table holds them.
        QCOMPARE(texts, (QStringList{"&Close\tESC", "Chec&k\tSpace", "Delete\tDel", "-", "&Copy to...", "&Move to...",
                                     "-", "Shell &open", "Shell &edit", "-", "Set Wallpaper", "-", "&Properties"}));
        QCOMPARE(wallpaperTexts, (QStringList{"&Centered", "&Tiled", "&Restore"}));
        QCOMPARE(viewer.commands, std::vector<Command>{Command::ShellOpen});
        QVERIFY(!viewer.window.FullScreenOn());
    }
};

QTEST_MAIN(FullScreenTest)
#include "full_screen_test.moc"
