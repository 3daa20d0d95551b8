/*
 * Takes screenshots of the main window, its views and its dialogs in the state a new user meets
 * them, for people to look over. Each slot builds its scene, waits briefly for painting and passes
 * the window to Shoot, which prefixes the screen name with "31-" before calling ShootWindow.
 * initTestCase installs the visible focus style once, before any slot builds a widget, so focus
 * frames show in every shot. Slots that open modal dialogs register a WhenModal callback before
 * triggering the command; the callback takes the shot and rejects the dialog so the trigger
 * returns.
 */
#include <chrono>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/gallery_server.h"
#include "tests/ui/picture_fixture.h"
#include "tests/ui/screenshots.h"
#include "ui/app/focus_style.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/option_pages.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/pictures_view.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"
#include "ui/project/task_wizard.h"
#include "ui/run/error_log_view.h"
#include "ui/run/gui_run.h"
#include "ui/run/monitor_view.h"
#include "ui/run/report_figures_panel.h"
#include "ui/run/report_view.h"
#include "ui/viewer/full_screen_viewer.h"

using namespace fotorake;

using namespace std::chrono_literals;

namespace
{
// build/screenshots/31-<screen>.png.
void Shoot(QWidget* window, const QString& screen)
{
    ShootWindow(window, QStringLiteral("31-") + screen);
}
} // namespace

// The views a newcomer meets, as the window system shows them, for review.
class NewcomerShotsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseVisibleFocusStyle(); }

    void PictureViewsSearchAndViewer()
    {
        LibraryFixture library({"Harbour.FRP", 40, 12, true, true});
        MainWindow& frame = *library.frame;
        PictureRecord noted = library.pictures[0];
        // Notes with tabs give the detail view's notes column text to show.
        CopyToField(noted.notes, "Boats\t\tat the\tnorth pier");
        QCOMPARE(library.f.pictures.UpdatePicture(noted, nullptr), 1);
        PicturesView& view = *library.view;
        view.RefreshPictures();
        view.SetDetail(true);
        frame.Action(Command::SortBySize)->trigger();
        frame.Action(Command::SortDescending)->trigger();
        // The short waits let sorting and painting finish before each grab.
        QTest::qWait(200);
        Shoot(&frame, QStringLiteral("detail-sorted"));

        frame.Action(Command::SearchPictures)->trigger();
        // A file name is entered and the search run, so the shot shows a filled-in search.
        frame.SearchTab()->findChild<QLineEdit*>(QStringLiteral("SearchFileName"))->setText(QStringLiteral("picture1"));
        frame.SearchTab()->findChild<QPushButton*>(QStringLiteral("SearchButton"))->click();
        QTest::qWait(200);
        Shoot(&frame, QStringLiteral("search-tab"));

        // Back on the pictures tab with row 3 selected, so the viewer opens on that picture.
        frame.MainTabs()->setCurrentIndex(0);
        view.List()->SelectRow(3);
        QTest::qWait(200);
        frame.Action(Command::ViewPicture)->trigger();
        FullScreenViewer* viewer = frame.Viewer();
        QTest::keyClick(viewer, Qt::Key_I);
        QTest::qWait(200);
        Shoot(viewer, QStringLiteral("viewer-overlay"));
        // Escape leaves the viewer before Properties is triggered from the frame.
        QTest::keyClick(viewer, Qt::Key_Escape);

        WhenModal(
            [](QWidget* dialog)
            {
                Shoot(dialog, QStringLiteral("properties"));
                qobject_cast<QDialog*>(dialog)->reject();
            });
        frame.Action(Command::PictureProperties)->trigger();
    }

    // A run of a slow gallery with failures: the Monitor's rows while pictures arrive, then the Report's
    // charts and error log; and the help window with a search.
    void MonitorReportAndHelp()
    {
        // A local gallery server for the run to download from.
        GalleryServer site(12, 150ms, true);
        FrameFixture f;
        // Three connections and no delay let several downloads run at once.
        f.options.threads = 3;
        f.options.delay = 0;
        const auto file = f.MakeProject("Gallery.FRP", {QStringLiteral("gallery")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        frame.resize(1200, 760);
        QTreeWidgetItem* task = frame.ProjectWindow()->TaskTree()->topLevelItem(0)->child(0);
        frame.ProjectWindow()->TaskTree()->setCurrentItem(task);
        // The first task's field named c1038 gets the server's start address.
        frame.TaskEditorPane()->findChild<QLineEdit*>(QStringLiteral("c1038"))->setText(site.start);
        // A 100 ms monitor tick refreshes the rows often enough to catch them mid-download.
        frame.Run().objects.monitor.tick = 100ms;
        QApplication::processEvents();
        frame.Action(Command::Start)->trigger();
        frame.MainTabs()->setCurrentWidget(frame.MonitorTab());
        const QAbstractItemModel* rows = frame.MonitorTab()->Tree()->model();
        // Counts the child rows under the monitor tree's first top-level row whose text starts
        // with "Downloading <".
        const auto fetching = [rows]
        {
            const QModelIndex root = rows->index(0, 0);
            int count = 0;
            for (int row = 0; row < rows->rowCount(root); ++row)
                count +=
                    rows->index(row, 0, root).data().toString().startsWith(QStringLiteral("Downloading <")) ? 1 : 0;
            return count;
        };
        // The shot wants rows at work; which connections are busy at one sample is the server's timing.
        QTRY_VERIFY_WITH_TIMEOUT(fetching() >= 2, 30'000);
        Shoot(&frame, QStringLiteral("monitor-rows"));
        // The Report is shot only after the run ends, so its figures are final.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), 30'000);

        frame.MainTabs()->setCurrentWidget(frame.ReportTab());
        QTest::qWait(200);
        Shoot(&frame, QStringLiteral("report-charts"));
        auto* scroll = frame.ReportTab()->findChild<QScrollArea*>(QStringLiteral("ReportScroll"));
        // Scrolling to the bottom brings the error log into view; sorting on its first column
        // fixes the row order for the shot.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        frame.ReportTab()->Figures()->Log()->Table()->sortByColumn(0, Qt::AscendingOrder);
        QTest::qWait(200);
        Shoot(&frame, QStringLiteral("report-error-log"));

        frame.Action(Command::HelpContents)->trigger();
        HelpWindow* help = frame.Help();
        // A word typed into the help window's search field gives the shot a search to show.
        help->findChild<QLineEdit*>(QStringLiteral("HelpSearch"))->setText(QStringLiteral("proxy"));
        QTest::qWait(200);
        Shoot(help, QStringLiteral("help-window"));
        help->close();
    }

    void DialogsWithTheirShortcutsAndFocus()
    {
        FrameFixture f;
        static_cast<void>(f.Start());
        ScriptedPrompter prompter;
        SystemOptions values;
        SettingsDialog options(prompter, [](const QUrl&) {}, {});
        AddSystemOptionPages(options, values);
        options.show();
        // Page 1 with Alt+T pressed, so the shot shows focus moved to the field that letter names.
        options.ShowPage(1);
        QApplication::setActiveWindow(&options);
        QTest::keyClick(&options, Qt::Key_T, Qt::AltModifier);
        Shoot(&options, QStringLiteral("options-focus"));

        TaskWizard wizard(f.session.Project().Records()[0], f.session.Profiles(), 5, prompter, [](const QUrl&) {});
        wizard.show();
        Shoot(&wizard, QStringLiteral("new-task"));

        AboutDialog about;
        about.show();
        Shoot(&about, QStringLiteral("about"));
    }
};

QTEST_MAIN(NewcomerShotsTest)
#include "newcomer_shots_test.moc"
