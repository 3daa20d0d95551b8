/*
 * Drives the picture commands of the main window through a library of numbered pictures in one
 * task. Each slot selects a row in the Pictures view or the search tab, fires a command the way
 * the menu does, and checks the result in three places: the view's model, the window's UI state or
 * status line, and a second reader of the database file. The fixture's prompter, save-file queue
 * and modal hook give the user's answers, so they must be set before each Trigger.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "model/picture_folder.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/picture_fixture.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_header.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/picture_texts.h"
#include "ui/pictures/pictures_view.h"

using namespace fotorake;

namespace
{
// Every library here has real PNG files on disk (withFiles true) and no window on screen (shown
// false); the default of 24 per page puts a small library on one page.
struct Library : LibraryFixture
{
    explicit Library(int count, std::int64_t perPage = 24)
        : LibraryFixture({"Commands.FRP", count, perPage, true, false})
    {
    }

    // The frame is asked to update which actions are enabled, and the event queue is drained,
    // before the trigger. A selection made just before may not yet be reflected in the action's
    // enabled state, and a disabled QAction ignores trigger().
    void Trigger(Command command) const
    {
        frame->RequestEnableUpdate();
        QApplication::processEvents();
        frame->Action(command)->trigger();
    }
    // Maps the record's stored name to its path under the session's picture folder; the optional
    // is dereferenced, so the name must convert.
    [[nodiscard]] std::filesystem::path FileOf(const PictureRecord& picture) const
    {
        return *StoredNameToPath(f.session.PictureFolder(), FieldText(picture.savedName));
    }
    // A second PictureLibrary opened on the database file, so the check sees what was written to
    // disk rather than the window's own list; nullopt when the open does not return 1.
    [[nodiscard]] std::optional<PictureRecord> Stored(std::uint32_t id) const
    {
        PictureLibrary reader;
        if (reader.OpenPictureBase(f.session.PictureFolder() / std::string(kPictureDatabaseFile)) != 1)
            return std::nullopt;
        return reader.PictureList().FindById(id);
    }
};

// Records the picture menu the frame shows, and closes it.
QStringList ShownMenu(MainWindow& frame, PicturesView& view)
{
    QStringList items;
    // Armed before the emit so that it runs while the popup opened by the emit is up. It records
    // the popup's object name, then the text of each action that is not a separator, and closes
    // the menu. The list stays empty if no popup is active after 50 ms.
    QTimer::singleShot(50, &frame,
                       [&]
                       {
                           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                           if (menu == nullptr)
                               return;
                           items.push_back(menu->objectName());
                           for (QAction* action : menu->actions())
                           {
                               if (!action->isSeparator())
                                   items.push_back(action->text());
                           }
                           menu->close();
                       });
    // Point (50, 50) of the frame, mapped to screen coordinates as a context-menu position.
    emit view.contextMenuRequested(frame.mapToGlobal(QPoint(50, 50)));
    return items;
}
} // namespace

class PictureCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void CurrentPictureGoesToTheStatusLine()
    {
        Library library(3);
        library.view->List()->SelectRow(1);
        const PictureRecord picture = library.view->Model()->Picture(1);
        // Selecting row 1 alone must put the picture's description on the status line and set the
        // view's current path to its file.
        QCOMPARE(library.frame->statusBar()->currentMessage().toStdString(), PictureDescription(picture));
        QCOMPARE(library.view->CurrentPath().toStdString(), library.FileOf(picture).string());
        QVERIFY(library.frame->CurrentUiState().hasPicture);
        QVERIFY(!library.frame->CurrentUiState().pictureChecked);
        // Checking must reach the UI state, the state byte in the database file, and the model's
        // CheckedRole for row 1.
        library.Trigger(Command::CheckPicture);
        QVERIFY(library.frame->CurrentUiState().pictureChecked);
        QCOMPARE(library.Stored(picture.id)->state, std::uint8_t{kPictureChecked});
        QVERIFY(library.view->Model()->index(1, 0).data(PicturePageModel::CheckedRole).toBool());
        // A new task clears the current picture.
        library.view->SelectTask(static_cast<std::uint32_t>(library.taskId + 100), false);
        QVERIFY(!library.frame->CurrentUiState().hasPicture);
    }

    void DeleteAsksAndRemovesThePicture()
    {
        Library library(3);
        library.view->List()->SelectRow(1);
        const PictureRecord picture = library.view->Model()->Picture(1);
        // The first answer is no: the question is asked, but the count stays 3.
        library.f.prompter.answers = {false};
        library.Trigger(Command::DeletePicture);
        QCOMPARE(library.f.prompter.questions.back(), std::string("Delete this picture?"));
        QCOMPARE(library.view->PictureCount(), 3);
        library.f.prompter.answers = {true};
        // With a yes, the record stays in the file but is marked removed, its file is deleted, and
        // its row leaves the model.
        library.Trigger(Command::DeletePicture);
        QCOMPARE(library.Stored(picture.id)->state, std::uint8_t{kPictureRemoved});
        QVERIFY(!std::filesystem::exists(library.FileOf(picture)));
        QCOMPARE(library.view->PictureCount(), 2);
        QVERIFY(!library.view->Model()->RowOf(picture.id));
        // The selection stays on row 1, which now holds the picture that followed the deleted one.
        QCOMPARE(library.view->List()->SelectedRow(), 1);
    }

    void DeletingTheOnlyPictureOfTheLastPage()
    {
        // Six pictures at five per page make two pages, the last holding one picture (6 = 5 + 1).
        Library library(6, 5);
        PicturesView& view = *library.view;
        view.ShowPage(PicturesView::kLastPage);
        QCOMPARE(view.Model()->Count(), 1);
        std::vector<bool> cleared;
        // Records whether each currentPictureChanged carried a null thumbnail; the first emission
        // must be the null one that clears the current picture.
        connect(&view, &PicturesView::currentPictureChanged, this,
                [&](PicturesView*, const QImage& thumbnail) { cleared.push_back(thumbnail.isNull()); });
        library.f.prompter.answers = {true};
        library.Trigger(Command::DeletePicture);
        // Five pictures remain, which fill a single page, so the view falls back to page 1 with
        // five rows.
        QCOMPARE(view.CurrentPage(), 1);
        QCOMPARE(view.PageCount(), 1);
        QCOMPARE(view.Model()->Count(), 5);
        QVERIFY(!cleared.empty() && cleared.front());
    }

    void LiveAddDuringTheDeleteQuestion()
    {
        Library library(3);
        // autoSelect 1 makes an arriving picture current, which the hook checks while the question
        // is still open.
        library.f.options.autoSelect = 1;
        library.view->List()->SelectRow(0);
        const PictureRecord chosen = library.view->Model()->Picture(0);
        // A copy of the third record under a new file name, added to the database during the
        // delete question.
        PictureRecord arriving = library.pictures[2];
        CopyToField(arriving.fileName, "arriving.png");
        // whileAsking runs while the prompter holds the question, so the current picture changes
        // under the pending delete. The checks after it require that the picture chosen before the
        // question is the one removed.
        library.f.prompter.whileAsking = [&](std::string_view)
        {
            QVERIFY(library.Arrive(arriving));
            QCOMPARE(FieldText(library.view->CurrentPicture()->fileName), std::string_view("arriving.png"));
        };
        library.f.prompter.answers = {true};
        library.Trigger(Command::DeletePicture);
        QCOMPARE(library.Stored(chosen.id)->state, std::uint8_t{kPictureRemoved});
        // 3 = 3 - 1 deleted + 1 arrived.
        QCOMPARE(library.view->PictureCount(), 3);
        const auto arrived = library.f.pictures.PictureList().Records().back();
        QCOMPARE(FieldText(arrived.fileName), std::string_view("arriving.png"));
        QCOMPARE(arrived.state, std::uint8_t{kPictureNormal});
    }

    void CopyAndMoveToAChosenFile()
    {
        Library library(3);
        library.view->List()->SelectRow(0);
        const PictureRecord picture = library.view->Model()->Picture(0);
        const auto target = library.f.dir / "copies";
        std::filesystem::create_directories(target);

        // saveFiles queues the paths the save chooser returns, one per call; with the queue empty,
        // the chooser returns nothing and the command is cancelled.
        library.f.saveFiles = {QString::fromStdString((target / "one.png").string())};
        library.Trigger(Command::CopyPicture);
        QVERIFY(std::filesystem::exists(target / "one.png"));
        // The chooser is offered the picture's own name under the picture folder.
        QCOMPARE(library.f.saveProposals.back(),
                 QString::fromStdString((library.f.session.PictureFolder() / "picture1.png").string()));
        // The folder is remembered for the next proposal.
        QCOMPARE(library.f.settings.GetString("COPYMOVE", "DEFAULTPATH", ""), target.string() + "/");

        // A target in a folder that does not exist makes the copy fail.
        library.f.saveFiles = {QString::fromStdString((library.f.dir / "missing" / "two.png").string())};
        library.Trigger(Command::CopyPicture);
        QCOMPARE(library.f.prompter.messages.back(), std::string("Can't copy this picture."));
        // The queue is empty now, so this move gets no file. The last message is still the copy
        // failure, which shows that no new message was posted.
        library.Trigger(Command::MovePicture);
        QCOMPARE(library.f.prompter.messages.back(), std::string("Can't copy this picture."));
        QCOMPARE(library.view->PictureCount(), 3); // the move was cancelled: no answer queued

        library.f.saveFiles = {QString::fromStdString((library.f.dir / "missing" / "two.png").string())};
        // A failed move leaves the record normal and the count at 3.
        library.Trigger(Command::MovePicture);
        QCOMPARE(library.f.prompter.messages.back(), std::string("Can't move this picture."));
        QCOMPARE(library.Stored(picture.id)->state, std::uint8_t{kPictureNormal});
        QCOMPARE(library.view->PictureCount(), 3);

        library.f.saveFiles = {QString::fromStdString((target / "moved.png").string())};
        // A successful move writes the target, deletes the source file and marks the record
        // removed.
        library.Trigger(Command::MovePicture);
        QVERIFY(std::filesystem::exists(target / "moved.png"));
        QVERIFY(!std::filesystem::exists(library.FileOf(picture)));
        QCOMPARE(library.Stored(picture.id)->state, std::uint8_t{kPictureRemoved});
        QCOMPARE(library.view->PictureCount(), 2);
    }

    void TheFilterNamesThePicturesType()
    {
        Library library(1);
        library.view->List()->SelectRow(0);
        QStringList filters;
        // The chooser is replaced to capture the filter it is given and to return no file, which
        // cancels the copy.
        library.f.services.seams.chooseSaveFile = [&](QWidget*, const QString&, const QString&, const QString& filter)
        {
            filters.push_back(filter);
            return std::optional<QString>();
        };
        library.Trigger(Command::CopyPicture);
        QCOMPARE(filters, QStringList{QStringLiteral("Picture File (*.png)")});
    }

    void ModeAndSortCommandsShowTheirMarks()
    {
        Library library(12);
        PicturesView& view = *library.view;
        library.Trigger(Command::DetailMode);
        QVERIFY(view.Detail());
        library.Trigger(Command::SortBySize); // by size
        // QTRY, since the sort key may change only after the command returns.
        QTRY_COMPARE(view.SortKey(), 2);
        // Action checks are refreshed before they are read, as Trigger does before firing.
        library.frame->RequestEnableUpdate();
        QApplication::processEvents();
        QVERIFY(library.frame->Action(Command::DetailMode)->isChecked() &&
                !library.frame->Action(Command::ThumbnailMode)->isChecked());
        QVERIFY(library.frame->Action(Command::SortBySize)->isChecked() &&
                !library.frame->Action(Command::SortByDownloadTime)->isChecked());
        // After sorting by size, each row's size is no smaller than the one before.
        for (int row = 1; row < view.Model()->Count(); ++row)
            QVERIFY(view.Model()->Picture(row - 1).size <= view.Model()->Picture(row).size);
        library.Trigger(Command::ThumbnailMode);
        QVERIFY(!view.Detail());
        library.Trigger(Command::SortByDefinition); // by definition: no column shows it
        QTRY_COMPARE(view.SortKey(), 11);
        QCOMPARE(view.List()->Header()->sortIndicatorSection(), -1);
    }

    void ContextMenus()
    {
        Library library(2);
        // Items whose keys the lists handle show them in their text.
        const QStringList common = {
            QStringLiteral("&View\tEnter"), QStringLiteral("Chec&k\tSpace"), QStringLiteral("Delete\tDel"),
            QStringLiteral("&Copy to..."),  QStringLiteral("&Move to..."),   QStringLiteral("Shell &open"),
            QStringLiteral("Shell &edit"),  QStringLiteral("Set Wallpaper"), QStringLiteral("&Properties"),
        };
        // ShownMenu puts the menu's object name first. The search tab's menu has the same items
        // plus one more at the end.
        QCOMPARE(ShownMenu(*library.frame, *library.view), QStringList{QStringLiteral("picturesMenu")} + common);
        QCOMPARE(ShownMenu(*library.frame, *library.frame->SearchTab()),
                 QStringList{QStringLiteral("searchMenu")} + common + QStringList{QStringLiteral("Show in &browser")});
    }

    void PropertiesEditTheCurrentPicturesNotes()
    {
        Library library(3);
        library.view->List()->SelectRow(2);
        const std::uint32_t id = *library.view->CurrentPictureId();
        QString caption;
        // The hook receives the modal dialog once it opens: it keeps the caption, writes the notes
        // into the editor named c1119 and accepts.
        WhenModal(
            [&caption](QWidget* modal)
            {
                caption = modal->windowTitle();
                auto* notes = modal->findChild<QPlainTextEdit*>(QStringLiteral("c1119"));
                notes->setPlainText(QStringLiteral("harbour at dusk"));
                qobject_cast<QDialog*>(modal)->accept();
            });
        library.Trigger(Command::PictureProperties);
        // The caption is "Properties for " plus the picture's file name; the edited notes must
        // reach both the database file and row 2 of the model.
        QCOMPARE(caption, QStringLiteral("Properties for ") +
                              QString::fromUtf8(FieldText(library.view->Model()->Picture(2).fileName).data()));
        QCOMPARE(FieldText(library.Stored(id)->notes), std::string_view("harbour at dusk"));
        QCOMPARE(FieldText(library.view->Model()->Picture(2).notes), std::string_view("harbour at dusk"));
    }

    void ShowInBrowserMovesThePicturesView()
    {
        // 30 pictures at 10 per page. Records 12 to 14 sit among indices 10 to 19, which is page 2
        // when pages count from 1.
        Library library(30, 10);
        PicturesView& search = *library.frame->SearchTab();
        // The search results: the pictures of the second page.
        const auto all = library.f.pictures.PictureList().Records();
        library.f.pictures.SearchResults().Append(std::span(all).subspan(12, 3));
        // Tab 1 is made current so the search tab is the active view when the command runs.
        library.frame->MainTabs()->setCurrentIndex(1);
        search.RefreshPictures();
        QCOMPARE(search.PictureCount(), 3);
        search.List()->SelectRow(1);
        // Row 1 of the results is record 13.
        const std::uint32_t id = *search.CurrentPictureId();
        library.Trigger(Command::ShowInBrowser);
        // The command must return to tab 0 and make the same id current in the Pictures view, on
        // the page that holds it.
        QCOMPARE(library.frame->MainTabs()->currentIndex(), 0);
        QCOMPARE(*library.view->CurrentPictureId(), id);
        QCOMPARE(library.view->CurrentPage(), 2);
    }
};

QTEST_MAIN(PictureCommandsTest)
#include "picture_commands_test.moc"
