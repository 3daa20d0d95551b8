/*
 * Qt tests for BackgroundWork and for cancelling long commands in the main window. The first two
 * check delivery: only jobs of the current generation reach their callbacks, and nothing arrives
 * once the work object is gone. The last two start a bulk delete and the maintenance commands on a
 * large library and press Cancel mid-way through CancelWhileRunning. They then check that each
 * picture is either wholly deleted or untouched, that the stores are unchanged, and that the GUI
 * thread kept firing its timer meanwhile.
 */
#include <atomic>
#include <filesystem>
#include <future>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "model/picture_folder.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/picture_fixture.h"
#include "ui/app/background_work.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/pictures_view.h"

using namespace fotorake;

namespace
{
// Counts the GUI thread's timer firings while a long command runs, and presses the progress dialog's
// Cancel once the command has shown progress and the timer has fired a few times meanwhile.
class CancelWhileRunning final
{
public:
    explicit CancelWhileRunning(MainWindow& frame, int firingsBeforeCancel = 3) : frame_(frame)
    {
        // A 1 ms timer on the GUI thread fires only while that thread's event loop keeps running
        // during the command.
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, &frame_,
                         [this, firingsBeforeCancel]
                         {
                             for (ProgressDialog* dialog : frame_.findChildren<ProgressDialog*>())
                             {
                                 // A dialog is ignored while hidden, or before its bar has moved
                                 // when nothing has been counted yet; once counting has begun,
                                 // later firings count even at position 0.
                                 if (!dialog->isVisible() || (dialog->BarPosition() == 0 && firings_ == 0))
                                     continue;
                                 // Cancel is pressed exactly once, on the firing that reaches the
                                 // count; the button is found by its object name c2.
                                 if (++firings_ == firingsBeforeCancel)
                                     dialog->findChild<QPushButton*>(QStringLiteral("c2"))->click();
                             }
                         });
        timer_.start();
    }

    // Firings while a progress dialog was on screen.
    [[nodiscard]] int Firings() const { return firings_; }

private:
    MainWindow& frame_;
    QTimer timer_;
    int firings_ = 0;
};
} // namespace

class BackgroundWorkTest final : public QObject
{
    Q_OBJECT

private slots:
    void OnlyTheCurrentRequestDelivers()
    {
        BackgroundWork work(1);
        std::promise<void> release;
        // The shared future holds the first job inside its body until release is set.
        const std::shared_future<void> gate = release.get_future().share();
        std::atomic<bool> started = false;
        std::atomic<bool> queuedRan = false;
        QList<int> delivered;
        const auto keep = [&delivered](int result) { delivered.push_back(result); };
        work.Run(
            [&]
            {
                started = true;
                gate.wait();
                return 1;
            },
            keep);
        work.Run(
            [&]
            {
                queuedRan = true;
                return 2;
            },
            keep);
        // Waiting until the first job runs ensures the second is queued behind it, not running.
        QTRY_VERIFY(started);
        const std::uint64_t superseded = work.Generation();
        // Supersede returns a new generation, after which the old one is no longer current.
        QVERIFY(work.Supersede() != superseded);
        QVERIFY(!work.IsCurrent(superseded));
        work.Run([] { return 3; }, keep);
        release.set_value();
        // The job under way ends and posts first; its result is dropped, and the one queued behind it
        // never runs.
        QTRY_COMPARE(delivered, QList<int>{3});
        // WaitForDone and then flushing posted events makes any late delivery of 1 or 2 show up
        // before the comparison.
        work.WaitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(delivered, QList<int>{3});
        QVERIFY(!queuedRan);
    }

    void ADestroyedWorkDeliversNothing()
    {
        QList<int> delivered;
        {
            BackgroundWork work(2);
            // Twenty jobs finish and post their results, but the work object is destroyed before
            // those events are handled.
            for (int n = 0; n < 20; ++n)
                work.Run([n] { return n; }, [&delivered](int result) { delivered.push_back(result); });
            work.WaitForDone();
        }
        // Handling the posted results now must deliver none of them.
        QCoreApplication::sendPostedEvents();
        QVERIFY(delivered.isEmpty());
    }

    void CancelledBulkDeleteLeavesEachPictureWholeAndTheWindowLive()
    {
        // Enough pictures that deleting them outlasts a few of the timer's firings on a loaded machine.
        constexpr int kCount = 4000;
        LibraryFixture library({"Bulk.FRP", kCount, 24, true, false});
        MainWindow& frame = *library.frame;
        frame.RequestEnableUpdate();
        QApplication::processEvents();
        frame.Action(Command::CheckAll)->trigger();
        library.f.prompter.messages.clear();
        // One true answer confirms the deletion prompt.
        library.f.prompter.answers = {true};
        CancelWhileRunning cancel(frame, 2);
        frame.Action(Command::DeleteChecked)->trigger();
        // trigger returns after the command ends, so firings counted meanwhile show the GUI event
        // loop ran while it worked.
        QVERIFY2(cancel.Firings() >= 2, "the GUI thread's timer fires while the command runs");

        const auto folder = library.f.session.PictureFolder();
        int deleted = 0;
        for (const PictureRecord& stored : library.Reopened())
        {
            const bool fileThere = std::filesystem::exists(*StoredNameToPath(folder, FieldText(stored.savedName)));
            // Deleted means both: the file gone and the record marked; kept means neither changed.
            QVERIFY2(fileThere == (stored.state == kPictureChecked), FieldText(stored.savedName).data());
            QVERIFY(fileThere || stored.state == kPictureRemoved);
            deleted += fileThere ? 0 : 1;
        }
        // Cancel must land mid-way: some pictures deleted, not all.
        QVERIFY2(deleted > 0 && deleted < kCount, qPrintable(QString::number(deleted)));
        QCOMPARE(library.f.prompter.messages,
                 std::vector<std::string>{"Deleted " + std::to_string(deleted) + " items."});
        // Deleted pictures stay in the list with the removed state, so the count is unchanged.
        QCOMPARE(library.f.pictures.Pictures().size(), std::size_t{kCount});
    }

    void CancelledMaintenanceKeepsTheStoresAsTheyWere()
    {
        LibraryFixture library({"Maintained.FRP", 1500, 24, true, false});
        MainWindow& frame = *library.frame;
        const auto folder = library.f.session.PictureFolder();
        // The page's thumbnails are stored as they load; the stores are compared once that has ended.
        const PicturePageModel& page = *library.view->Model();
        // Thumbnails are still being stored while the page loads; waiting for the last one keeps
        // that from changing the files compared below.
        QTRY_VERIFY(page.Count() > 0 && page.HasThumbnail(page.Count() - 1));
        // The flush is expected to report 1 before the stored files are captured as the baseline.
        QVERIFY(library.f.pictures.FlushPictureBase() == 1);
        const std::string database = ReadFileBytes(folder / std::string(kPictureDatabaseFile));
        const std::string thumbnails = ReadFileBytes(folder / "Thumbnail.dat");
        frame.RequestEnableUpdate();
        QApplication::processEvents();
        for (Command command : {Command::RebuildThumbnails, Command::OptimizeProjectData})
        {
            // Cancel on the first firing during progress, for each command in turn.
            CancelWhileRunning cancel(frame, 1);
            frame.Action(command)->trigger();
            QVERIFY(cancel.Firings() >= 1);
            // A cancelled maintenance command reports no message, and both store files must match
            // the baseline byte for byte.
            QVERIFY(library.f.prompter.messages.empty());
            QCOMPARE(ReadFileBytes(folder / std::string(kPictureDatabaseFile)), database);
            QCOMPARE(ReadFileBytes(folder / "Thumbnail.dat"), thumbnails);
            QCOMPARE(library.f.pictures.Pictures().size(), std::size_t{1500});
        }
        // No temporary file may be left in the folder after the cancelled saves.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            QVERIFY2(entry.path().extension() != ".tmp", entry.path().c_str());
    }
};

QTEST_MAIN(BackgroundWorkTest)
#include "background_work_test.moc"
