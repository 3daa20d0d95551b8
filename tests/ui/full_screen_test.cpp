/*
 * Tests the full-screen viewer on its own, on a screen its seams fix at 1024 x 768. A recording
 * source stands in for the picture list, and a recorder captures the frame commands. Each test
 * builds a Viewer, shows a generated gradient picture of a chosen size, then sends keys, mouse
 * events or a context menu. It checks the drawn size, scroll offset, cursor and overlay text, and
 * what reached the source or the command seam. Paging reaches the source through queued calls, so
 * checks on it use QTRY after the key handler has returned.
 */
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "platform/text_field.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_pictures.h"
#include "ui/viewer/animation_player.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/viewer_source.h"

using namespace fotorake;

namespace
{
// Records the paging it is asked for: 1 next, -1 previous, 0 first, 9 last.
struct RecordingSource final : ViewerSource
{
    void ShowNextPicture() override { calls.push_back(1); }
    void ShowPreviousPicture() override { calls.push_back(-1); }
    void ShowFirstPicture() override { calls.push_back(0); }
    void ShowLastPicture() override { calls.push_back(9); }
    [[nodiscard]] std::optional<PictureRecord> CurrentPicture() const override { return picture; }
    [[nodiscard]] Place CurrentPlace() const override { return place; }
    std::vector<int> calls;
    std::optional<PictureRecord> picture;
    Place place;
};

// A viewer on a 1024 x 768 screen, recording the frame commands it asks for.
struct Viewer
{
    // The seams supply the screen size, whether full-size mode is on, and a command runner that
    // records into this object. The window is declared last, so the prompter, flags and source it
    // points to are built before it and outlive it.
    Viewer()
        : window(FullScreenViewer::Seams{[] { return QSize(1024, 768); }, [this] { return fullSizeMode; },
                                         [this](Command command) { Run(command); }, &prompter},
                 nullptr)
    {
        window.SetSource(&source);
    }
    // ToggleViewer runs only while the viewer is off, so a second Show keeps it full screen
    // instead of turning it off.
    void Show(int width, int height, bool fullSize = true)
    {
        fullSizeMode = fullSize;
        window.SetStillPicture(std::make_shared<const BgraBitmap>(GradientBitmap(width, height)));
        if (!window.FullScreenOn())
            window.ToggleViewer();
        window.Render();
    }

    // The frame's check command, as far as the source sees it.
    void Run(Command command)
    {
        commands.push_back(command);
        // With toggleChecks set, CheckPicture flips the source's picture between checked and
        // normal, as the frame would, so the overlay can show the new state.
        if (toggleChecks && command == Command::CheckPicture && source.picture)
            source.picture->state = source.picture->state == kPictureChecked ? kPictureNormal : kPictureChecked;
    }

    ScriptedPrompter prompter;
    bool fullSizeMode = true;
    bool toggleChecks = false;
    std::vector<Command> commands;
    RecordingSource source;
    FullScreenViewer window;
};

// Separators appear as "-" so the expected lists show where they fall.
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
        // In full-size mode the 3000 x 1000 picture is drawn at 2000 x 666. Only the width exceeds
        // 1024, so X scrolls up to 2000 - 1024 = 976, while the height is centred at (768 - 666) /
        // 2 = 51.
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
        // Fitted to 1024 wide, the height is 1000 * 1024 / 3000 = 341.3, drawn as 341.
        QCOMPARE(viewer.window.DrawnSize(), QSize(1024, 341));
        QVERIFY(!viewer.window.ScrollableX() && !viewer.window.ScrollableY());
        QCOMPARE(viewer.window.cursor().shape(), Qt::ArrowCursor);
    }

    void ArrowKeysMoveInUpToFourStepsOfEightAndStopAtTheEdges()
    {
        Viewer viewer;
        viewer.Show(3000, 1000);
        QTest::keyClick(&viewer.window, Qt::Key_Right);
        // One press moves 4 steps of 8, that is 32 pixels; the offset goes negative as the picture
        // shifts left.
        QCOMPARE(viewer.window.Offset(), QPoint(-32, 51));
        QTest::keyClick(&viewer.window, Qt::Key_Down); // not scrollable that way
        QCOMPARE(viewer.window.Offset(), QPoint(-32, 51));
        // A key event with an autorepeat count of 3 would move 96 to the left, but it stops at the
        // left edge, 0.
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true, 3);
        QApplication::sendEvent(&viewer.window, &repeated);
        QCOMPARE(viewer.window.Offset(), QPoint(0, 51));
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(&viewer.window, Qt::Key_Right);
        // Forty presses would move 1280, but the offset stops at -976, the whole scroll range.
        QCOMPARE(viewer.window.Offset(), QPoint(-976, 51));
    }

    void RightLeftHomeAndEndStepThroughTheSourceOnceAnEdgeIsReached()
    {
        Viewer viewer;
        viewer.Show(800, 600); // fits: nothing to scroll, so the keys step at once
        // Right, Left, Home, End and PageDown map to the source's next, previous, first, last and
        // next, recorded as 1, -1, 0, 9, 1.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown})
            QTest::keyClick(&viewer.window, key);
        QVERIFY(viewer.source.calls.empty()); // queued: the key handler returns first
        QTRY_COMPARE(viewer.source.calls, (std::vector<int>{1, -1, 0, 9, 1}));

        // A wide picture scrolls first; at its edge a fresh press steps, a held key does not.
        viewer.source.calls.clear();
        viewer.Show(3000, 1000);
        QTest::keyClick(&viewer.window, Qt::Key_Right);
        QTest::keyClick(&viewer.window, Qt::Key_Left);
        QCOMPARE(viewer.window.Offset().x(), 0);
        // Right then Left has brought x back to the left edge, 0. A held (autorepeat) Left there
        // must not page, while a fresh press does.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&viewer.window, &held);
        QApplication::processEvents();
        QVERIFY(viewer.source.calls.empty());
        QTest::keyClick(&viewer.window, Qt::Key_Left);
        QTRY_COMPARE(viewer.source.calls, std::vector<int>{-1});
    }

    void PlusMinusZeroAndOneZoom_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("as the option has it") << QSize(800, 600) << QString() << QSize(800, 600);
        // + scales by 1.25 (800 x 600 to 1000 x 750) and - by 0.8 (to 640 x 480).
        QTest::newRow("+ a quarter larger") << QSize(800, 600) << QStringLiteral("+") << QSize(1000, 750);
        QTest::newRow("= as + unshifted") << QSize(800, 600) << QStringLiteral("=") << QSize(1000, 750);
        QTest::newRow("+ then - back") << QSize(800, 600) << QStringLiteral("+-") << QSize(800, 600);
        QTest::newRow("- a fifth smaller") << QSize(800, 600) << QStringLiteral("-") << QSize(640, 480);
        QTest::newRow("0 fits the screen") << QSize(3000, 1000) << QStringLiteral("0") << QSize(1024, 341);
        QTest::newRow("1 is actual size") << QSize(3000, 1000) << QStringLiteral("1") << QSize(3000, 1000);
        // From actual size 3000 x 1000, eight presses of + would pass 16 million pixels. The size
        // stops at 6928 x 2309, which is 15,996,752 pixels and keeps the 3:1 shape.
        QTest::newRow("+ stops at 16 megapixels")
            << QSize(3000, 1000) << QStringLiteral("1++++++++") << QSize(6928, 2309);
        // Thirty presses of - shrink 800 x 600 until the width reaches 16, with the height
        // following at 12.
        QTest::newRow("- stops at 16 pixels") << QSize(800, 600) << QString(30, QLatin1Char('-')) << QSize(16, 12);
        QTest::newRow("1 after zooming") << QSize(800, 600) << QStringLiteral("+++1") << QSize(800, 600);
    }

    void PlusMinusZeroAndOneZoom()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, keys);
        QFETCH(QSize, drawn);
        Viewer viewer;
        viewer.Show(picture.width(), picture.height());
        // keyClick with a Latin-1 character sends the key that types it.
        for (const QChar key : keys)
            QTest::keyClick(&viewer.window, key.toLatin1());
        QCOMPARE(viewer.window.DrawnSize(), drawn);
        // The zoom holds for the next picture.
        if (!keys.isEmpty())
        {
            // Showing the picture again checks that the zoom carries over.
            viewer.Show(picture.width(), picture.height());
            QCOMPARE(viewer.window.DrawnSize(), drawn);
        }
    }

    void ITogglesAnOverlayOfNamePositionSizeAndKind()
    {
        Viewer viewer;
        PictureRecord picture;
        CopyToField(picture.fileName, "harbour.jpg");
        picture.width = 800;
        picture.height = 600;
        picture.size = 123'456;
        picture.type = 5;
        viewer.source.picture = picture;
        // The place is shown with a thousands separator, as "12 / 1,959".
        viewer.source.place = {12, 1959};
        viewer.Show(800, 600);
        QVERIFY(viewer.window.OverlayText().isEmpty());
        QTest::keyClick(&viewer.window, Qt::Key_I);
        const QString text = viewer.window.OverlayText();
        for (const char* part : {"harbour.jpg", "12 / 1,959", "800 × 600 pixels", "JPG", "Not checked"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text + QStringLiteral(" lacks ") + part));
        // It follows the picture the viewer steps to, and is drawn over it.
        viewer.source.place = {13, 1959};
        viewer.Show(800, 600);
        QVERIFY(viewer.window.OverlayText().contains(QStringLiteral("13 / 1,959")));
        QTest::keyClick(&viewer.window, Qt::Key_I);
        QVERIFY(viewer.window.OverlayText().isEmpty());
    }

    void SpaceTogglesTheCheckMarkAndTheOverlaySaysSo()
    {
        Viewer viewer;
        viewer.toggleChecks = true;
        PictureRecord picture;
        CopyToField(picture.fileName, "harbour.jpg");
        viewer.source.picture = picture;
        viewer.Show(800, 600);
        QTest::keyClick(&viewer.window, Qt::Key_Space);
        QCOMPARE(viewer.commands, std::vector<Command>{Command::CheckPicture});
        QVERIFY(viewer.window.OverlayText().contains(QStringLiteral("Checked")));
        QVERIFY(!viewer.window.OverlayText().contains(QStringLiteral("Not checked")));
        // Only for a moment, unless I keeps it.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.window.OverlayText().isEmpty(), 4000);
        QTest::keyClick(&viewer.window, Qt::Key_I);
        QTest::keyClick(&viewer.window, Qt::Key_Space);
        QVERIFY(viewer.window.OverlayText().contains(QStringLiteral("Not checked")));
        QTest::qWait(2500);
        QVERIFY(viewer.window.OverlayText().contains(QStringLiteral("Not checked")));
    }

    void DraggingFollowsTheMouseOnlyWhereThePictureScrolls()
    {
        Viewer viewer;
        viewer.Show(3000, 1000);
        // Pressing on a scrollable picture turns the cursor into a closed hand.
        QTest::mousePress(&viewer.window, Qt::LeftButton, {}, QPoint(500, 400));
        QCOMPARE(viewer.window.cursor().shape(), Qt::ClosedHandCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), QPointF(400, 300), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&viewer.window, &move);
        // Moving from (500, 400) to (400, 300) drags by -100 in x; y does not scroll, so it stays
        // at 51.
        QCOMPARE(viewer.window.Offset(), QPoint(-100, 51));
        QMouseEvent back(QEvent::MouseMove, QPointF(600, 350), QPointF(600, 350), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&viewer.window, &back);
        // Measured from the press point, (600, 350) is +100 in x, which would move past the left
        // edge, so x stops at 0.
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
        // Space and Delete go to the command seam at once, not through the source.
        QCOMPARE(viewer.commands, (std::vector<Command>{Command::CheckPicture, Command::DeletePicture}));
        QTest::keyClick(&viewer.window, Qt::Key_Escape);
        // Escape leaves full screen and hides the window.
        QVERIFY(!viewer.window.FullScreenOn());
        QVERIFY(viewer.window.isHidden());
    }

    void InGifModeEnterAndEscapeDoNothingButDoubleClickLeaves()
    {
        AnimationPlayer player;
        QVERIFY(player.Load(QByteArray::fromStdString(MakeGif(40, 30).bytes)));
        Viewer viewer;
        // With an animation player set and no still picture, the viewer is turned on directly.
        viewer.window.SetAnimationPlayer(&player);
        viewer.window.ToggleViewer();
        // Return and Escape are ignored here; only a double click turns full screen off.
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
        // The context menu runs its own event loop while sendEvent blocks. A zero-delay timer runs
        // inside that loop, reads the open popup, triggers two items and closes the menu so that
        // sendEvent returns.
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
        QCOMPARE(wallpaperTexts, (QStringList{"&Centred", "&Tiled", "&Restore"}));
        // Only Shell open reaches the command seam; Close turns full screen off without going
        // through it.
        QCOMPARE(viewer.commands, std::vector<Command>{Command::ShellOpen});
        QVERIFY(!viewer.window.FullScreenOn());
    }
};

QTEST_MAIN(FullScreenTest)
#include "full_screen_test.moc"
