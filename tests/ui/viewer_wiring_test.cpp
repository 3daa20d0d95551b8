/*
 * Checks how the picture views, the preview pane and the full-screen viewer are wired together:
 * selecting a row shows that picture in the preview and the frame, Enter and the view commands
 * open and close the viewer, viewer keys step through pictures across pages and reach the check
 * and delete commands of the view the picture came from, and the viewer's context menu copies and
 * moves that picture. Each test builds a Library over a saved project and settles after every
 * action, so decoding results and enable rules have arrived before anything is asserted.
 */
#include <span>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "model/picture_folder.h"
#include "picture/thumbnail_size.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/picture_fixture.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/pictures_view.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"

using namespace fotorake;

namespace
{
// A shown frame over a saved project of one task holding `count` pictures with their files; each picture
// has its own width, so the one shown tells which it is.
struct Library
{
    // Owns the temporary folder, options, session, prompter and queued dialog answers that the
    // tests read and set.
    FrameFixture f;
    MainWindow* frame = nullptr;
    PicturesView* view = nullptr;

    // perPage sets the page size: seven pictures at four per page give a first page of rows 0 to 3
    // and a second of rows 0 to 2.
    explicit Library(int count, std::int64_t perPage)
    {
        f.options.picturesPerPage = perPage;
        f.options.fitPage = 1;
        const auto file = f.MakeProject("Viewer.FRP", {QStringLiteral("Harbour")});
        frame = &f.Start(QString::fromStdString(file.string()));
        // The project record at index 1 supplies the task id that the added pictures are attached
        // to.
        const auto taskId = static_cast<std::int32_t>(f.session.Project().Records()[1].id);
        static_cast<void>(AddTestPictures(f.pictures, f.session.PictureFolder(), count, taskId, true));
        view = frame->PicturesTab();
        frame->resize(1000, 700);
        frame->show();
        static_cast<void>(QTest::qWaitForWindowExposed(frame));
        // Selects the task so the view lists its pictures, then settles so the first page and its
        // preview are loaded.
        view->SelectTask(0, true);
        Settle();
    }

    // The decoding jobs done, their results and the enable rules delivered.
    void Settle() const
    {
        // Each round waits for the preview's jobs and then runs the queued deliveries, which may
        // start further jobs; three rounds let such chains finish.
        for (int round = 0; round < 3; ++round)
        {
            frame->Preview()->WaitForJobs();
            QApplication::processEvents();
        }
    }
    void Select(int row) const
    {
        view->List()->SelectRow(row);
        Settle();
    }
    void Key(QWidget* target, int key) const
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        Settle();
    }
    [[nodiscard]] FullScreenViewer& Viewer() const { return *frame->Viewer(); }
    [[nodiscard]] PictureRecord Current() const { return *view->CurrentPicture(); }
    // Opens its own reader on the database file, so it sees what was written to disk rather than
    // the view's model; gives nullopt when opening does not return 1.
    [[nodiscard]] std::optional<PictureRecord> Stored(std::uint32_t id) const
    {
        PictureLibrary reader;
        if (reader.OpenPictureBase(f.session.PictureFolder() / std::string(kPictureDatabaseFile)) != 1)
            return std::nullopt;
        return reader.PictureList().FindById(id);
    }
    // The preview, the frame's shown picture and the open viewer all show the view's current picture.
    void VerifyShowsCurrent(bool viewerOn) const
    {
        const PictureRecord picture = Current();
        QCOMPARE(frame->Preview()->PicturePath(), view->CurrentPath());
        QCOMPARE(frame->ShownPicture(), view->CurrentPath());
        const auto full = frame->Preview()->FullPicture();
        QVERIFY(full != nullptr);
        // Every picture has its own width, so matching widths proves that the decoded picture is
        // the current one and not a neighbour.
        QCOMPARE(full->Width(), picture.width);
        QCOMPARE(Viewer().FullScreenOn(), viewerOn);
        if (viewerOn)
        {
            // The expected size uses the same ThumbnailSize call with kLargestFullSize as both
            // bounds, so the check follows any change to that limit.
            const PictureSize drawn = ThumbnailSize(picture.width, picture.height, FullScreenViewer::kLargestFullSize,
                                                    FullScreenViewer::kLargestFullSize);
            QCOMPARE(Viewer().DrawnSize(), QSize(drawn.width, drawn.height));
        }
    }
};
} // namespace

class ViewerWiringTest final : public QObject
{
    Q_OBJECT

private slots:
    void SelectingShowsThePictureInThePreview()
    {
        // Five pictures at 24 per page all sit on one page, so rows 2 and 4 need no paging.
        Library library(5, 24);
        library.Select(2);
        library.VerifyShowsCurrent(false);
        QVERIFY(library.frame->CurrentUiState().hasPicture);
        // Showing a picture is what enables the command that opens the viewer.
        QVERIFY(library.frame->Action(Command::ViewPicture)->isEnabled());
        library.Select(4);
        library.VerifyShowsCurrent(false);
        // No selection clears the preview and with it every command on the shown picture.
        library.view->ClearPictures();
        library.Settle();
        QVERIFY(library.frame->Preview()->PicturePath().isEmpty());
        QVERIFY(!library.frame->CurrentUiState().hasPicture);
        QVERIFY(!library.frame->Action(Command::ShellOpen)->isEnabled());
    }

    void EnterOpensTheViewerAndTheCommandsToggleIt()
    {
        Library library(3, 24);
        library.Select(1);
        // Return goes to the list's active view, where the keyboard focus is after a selection.
        library.Key(library.view->List()->ActiveView(), Qt::Key_Return);
        library.VerifyShowsCurrent(true);
        library.frame->Action(Command::CloseViewer)->trigger();
        QVERIFY(!library.Viewer().FullScreenOn());
        library.frame->Action(Command::ViewPicture)->trigger();
        library.VerifyShowsCurrent(true);
        // Escape in the viewer closes it just as the CloseViewer command does.
        library.Key(&library.Viewer(), Qt::Key_Escape);
        QVERIFY(!library.Viewer().FullScreenOn());
    }

    void PageKeysInTheViewerCrossThePages()
    {
        // Row 3 is the last row of page 1; PageDown in the viewer moves to the next picture, which
        // is row 0 of page 2, and PageUp returns to row 3 of page 1.
        Library library(7, 4);
        library.Select(3);
        library.frame->Action(Command::ViewPicture)->trigger();
        library.Settle();
        library.Key(&library.Viewer(), Qt::Key_PageDown);
        QCOMPARE(library.view->CurrentPage(), 2);
        QCOMPARE(library.view->List()->SelectedRow(), 0);
        library.VerifyShowsCurrent(true);
        library.Key(&library.Viewer(), Qt::Key_PageUp);
        QCOMPARE(library.view->CurrentPage(), 1);
        QCOMPARE(library.view->List()->SelectedRow(), 3);
        library.VerifyShowsCurrent(true);
        // At the very end the viewer stays on the last picture.
        library.view->ShowPage(PicturesView::kLastPage);
        library.Select(2);
        library.Key(&library.Viewer(), Qt::Key_PageDown);
        QCOMPARE(library.view->List()->SelectedRow(), 2);
        library.VerifyShowsCurrent(true);
    }

    void ViewerKeysReachTheCommandsOfTheSourceView()
    {
        Library library(4, 24);
        library.Select(1);
        library.frame->Action(Command::ViewPicture)->trigger();
        library.Settle();
        // Copied before the keys act, because the current picture changes once this one is
        // deleted.
        const PictureRecord checked = library.Current();
        // Space checks the picture; the state is verified both on disk and in row 1 of the view's
        // model.
        library.Key(&library.Viewer(), Qt::Key_Space);
        QCOMPARE(library.Stored(checked.id)->state, std::uint8_t{kPictureChecked});
        QCOMPARE(library.view->Model()->Picture(1).state, std::uint8_t{kPictureChecked});

        // The prompter gives its queued answers in order; this one says yes to the delete
        // question, whose text is recorded and compared below.
        library.f.prompter.answers = {true};
        library.Key(&library.Viewer(), Qt::Key_Delete);
        QCOMPARE(library.f.prompter.questions.back(), std::string("Delete this picture?"));
        QCOMPARE(library.Stored(checked.id)->state, std::uint8_t{kPictureRemoved});
        // Four pictures less the deleted one.
        QCOMPARE(library.view->PictureCount(), 3);
        // The viewer goes on with the picture that took the deleted one's place.
        QVERIFY(library.Current().id != checked.id);
        library.VerifyShowsCurrent(true);
    }

    void TheSearchViewIsTheSourceOfItsPicture()
    {
        // Eight pictures; the pictures tab keeps row 0 selected while the search tab takes over.
        Library library(8, 24);
        library.Select(0);
        PicturesView& search = *library.frame->SearchTab();
        const auto all = library.f.pictures.PictureList().Records();
        // The search results get records 4, 5 and 6, three pictures on a single page.
        library.f.pictures.SearchResults().Append(std::span(all).subspan(4, 3));
        library.frame->MainTabs()->setCurrentIndex(1);
        search.RefreshPictures();
        search.List()->SelectRow(0);
        library.Settle();
        // Once its row is selected, the preview follows the search view rather than the pictures
        // tab.
        QCOMPARE(library.frame->Preview()->PicturePath(), search.CurrentPath());
        library.frame->Action(Command::ViewPicture)->trigger();
        library.Settle();
        // PageDown steps the search view from row 0 to row 1; the pictures tab stays on row 0, so
        // viewer keys act only on the view the picture came from.
        library.Key(&library.Viewer(), Qt::Key_PageDown);
        QCOMPARE(search.List()->SelectedRow(), 1);
        QCOMPARE(library.view->List()->SelectedRow(), 0);
        QCOMPARE(library.frame->Preview()->PicturePath(), search.CurrentPath());
        const std::uint32_t shown = *search.CurrentPictureId();
        library.f.prompter.answers = {true};
        library.Key(&library.Viewer(), Qt::Key_Delete);
        QCOMPARE(library.Stored(shown)->state, std::uint8_t{kPictureRemoved});
        // Three results less the deleted one, and the preview has moved to the search view's new
        // current picture.
        QCOMPARE(search.PictureCount(), 2);
        QCOMPARE(library.frame->Preview()->PicturePath(), search.CurrentPath());
    }

    void ViewerMenuCopiesAndMovesTheSourceViewsPicture()
    {
        Library library(3, 24);
        library.Select(1);
        library.frame->Action(Command::ViewPicture)->trigger();
        library.Settle();
        const PictureRecord moved = library.Current();
        const auto copy = library.f.dir / "copy.png";
        const auto move = library.f.dir / "moved.png";
        // Answers the two save dialogs in order: the first for the copy, the second for the move.
        library.f.saveFiles = {QString::fromStdString(copy.string()), QString::fromStdString(move.string())};
        for (const QString& command : {QStringLiteral("copy-picture"), QStringLiteral("move-picture")})
        {
            // A zero timer fires once the menu opened by the event is up; it triggers the action
            // found by its object name and closes the menu.
            QTimer::singleShot(0,
                               [command]
                               {
                                   auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                                   QVERIFY(menu != nullptr);
                                   menu->findChild<QAction*>(command)->trigger();
                                   menu->close();
                               });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                    library.Viewer().mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(&library.Viewer(), &event);
            library.Settle();
        }
        QVERIFY(std::filesystem::exists(copy));
        QVERIFY(std::filesystem::exists(move));
        // After the move the stored picture is marked removed and the view's model no longer has a
        // row for its id.
        QCOMPARE(library.Stored(moved.id)->state, std::uint8_t{kPictureRemoved});
        QVERIFY(!library.view->Model()->RowOf(moved.id));
        // The viewer stays open and goes on with the picture that is now current.
        library.VerifyShowsCurrent(true);
    }
};

QTEST_MAIN(ViewerWiringTest)
#include "viewer_wiring_test.moc"
