/*
 * Runs the window against a gallery generated on disk and served by nginx, taking the gallery's
 * own expectations as the reference. Each test builds an NginxGallery, starts a FrameFixture with
 * no project, adds the task through the wizard with AddGalleryTask, then starts the run with
 * StartSavingProject, which supplies the save path Start asks for. One test checks the Monitor
 * panel, the status bar and the Report counts against GallerySite::Expect; the other reads the
 * database file itself and checks thumbnails, the size sort and the page-address search in the
 * picture views.
 */
#include <algorithm>
#include <filesystem>
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "model/picture_folder.h"
#include "model/sort_key.h"
#include "picture/picture_decoder.h"
#include "picture/thumbnail_size.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "tests/e2e/gallery_site.h"
#include "tests/support/nginx_process.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/frame_fixture.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_header.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/pictures_view.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/run/monitor_view.h"
#include "ui/run/report_view.h"

using namespace fotorake;

namespace
{
// Two minutes, more than the local tests allow, since a real server serves a deeper site.
constexpr int kRunDeadline = 120'000;
// Thumbnails are made 10 pixels within the views' default 100 x 90 cells.
constexpr int kThumbnailWidth = 90;
constexpr int kThumbnailHeight = 80;

// The generated gallery, three page levels deep, served by nginx.
struct NginxGallery
{
    // Members are built in order: the folder, the site inside it, then nginx serving the site's
    // root with its directives; destruction runs the other way, so nginx stops before the files
    // go.
    TempDir folder;
    GallerySite site{folder / "site", 2};
    NginxProcess nginx{folder.Path(), site.Root(), site.NginxDirectives()};
};

QString Text(int number)
{
    return QString::number(number);
}

// The gallery's task, made with the wizard in the new project: its pages within the site, the other
// host's page left alone. The task's item.
QTreeWidgetItem* AddGalleryTask(MainWindow& frame, const NginxGallery& gallery)
{
    // The site's start page, as nginx serves it.
    const QString address = QString::fromStdString(gallery.nginx.Url("/index.html"));
    WhenModal(
        [&address](QWidget* wizard)
        {
            wizard->findChild<QPlainTextEdit*>(QStringLiteral("c1038"))->setPlainText(address);
            // Pages within the site, on the second page.
            auto* pages = wizard->findChild<QTreeWidget*>();
            // Selects the second item of the wizard's tree before the button below is clicked.
            pages->setCurrentItem(pages->topLevelItem(1));
            wizard->findChild<QAbstractButton*>(QStringLiteral("c1053"))->click();
            wizard->findChild<QPushButton*>(QStringLiteral("c1"))->click();
        });
    frame.Action(Command::NewTask)->trigger();
    // The task is taken as the first child of the first project item.
    return frame.ProjectWindow()->TaskTree()->topLevelItem(0)->child(0);
}

// Start, which first asks where the new project goes: "Gallery.FRP" in the fixture's folder. Its path.
QString StartSavingProject(FrameFixture& f)
{
    const QString file = QString::fromStdString((f.dir / "Gallery.FRP").string());
    // The single path the save dialog will return.
    f.saveFiles = {file};
    QApplication::processEvents();
    // Start is triggered only when enabled; otherwise the path still comes back and the caller's
    // Running check fails.
    if (f.frame->Action(Command::Start)->isEnabled())
        f.frame->Action(Command::Start)->trigger();
    return file;
}
} // namespace

// Runs from the window against a real server: a new project, its task made with the wizard, Start, and
// what the window shows while the run goes on and once it has ended.
class RunGalleryTest final : public QObject
{
    Q_OBJECT

private slots:
    void ARunOfTheGalleryShowsWhatTheSiteHolds_data()
    {
        // With a delay of 1, the row also checks the commands while the run is going.
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("delay");
        QTest::newRow("5 connections, watched while running") << 5 << 1;
        QTest::newRow("50 connections") << 50 << 0;
    }

    void ARunOfTheGalleryShowsWhatTheSiteHolds()
    {
        QFETCH(int, connections);
        QFETCH(int, delay);
        NginxGallery gallery;
        FrameFixture f;
        f.options.threads = connections;
        f.options.delay = delay;
        MainWindow& frame = f.Start();
        // No project file yet, so Start must ask for a path.
        QVERIFY(f.session.ProjectPath().empty());

        QTreeWidgetItem* task = AddGalleryTask(frame, gallery);
        QVERIFY(task != nullptr);

        const QString file = StartSavingProject(f);
        QCOMPARE(f.saveProposals.size(), qsizetype{1});
        QCOMPARE(QString::fromStdString(f.session.ProjectPath().string()), file);
        QVERIFY(frame.Running());
        QCOMPARE(frame.MonitorTab()->RowCount(), connections);
        // Image 2 marks the running task.
        QCOMPARE(StateTree::ImageOf(task), 2);
        if (delay > 0)
        {
            QApplication::processEvents();
            QVERIFY(frame.Running());
            // Start, Options, the bulk check commands, the database commands, Set Password, New and Open
            // Project and Remove Task wait for the run; Pause and Abort are what it offers.
            for (Command command :
                 {Command::Start, Command::Options, Command::CheckNone, Command::CheckAll, Command::InvertChecked,
                  Command::DeleteChecked, Command::CopyChecked, Command::MoveChecked, Command::RebuildThumbnails,
                  Command::OptimizeThumbnails, Command::OptimizeProjectData, Command::SetPassword, Command::NewProject,
                  Command::OpenProject, Command::RemoveTask})
                QVERIFY2(!frame.Action(command)->isEnabled(), qPrintable(frame.Action(command)->objectName()));
            QVERIFY(frame.Action(Command::Pause)->isEnabled());
            QVERIFY(frame.Action(Command::Abort)->isEnabled());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);

        const GallerySite::Expectation expect = gallery.site.Expect(-1);
        // The site must have produced duplicates, page errors and picture errors, or the checks
        // below would prove less.
        QVERIFY(expect.duplicates > 0 && expect.pageErrors > 0 && expect.pictureErrors > 0);
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Completed."});
        const int stored = static_cast<int>(f.pictures.Pictures().size());
        QCOMPARE(stored, static_cast<int>(expect.storedContents.size()));

        const MonitorView& monitor = *frame.MonitorTab();
        QCOMPARE(monitor.RowCount(), 0);
        // Each Monitor field by its control number, with the value it must show once the run has
        // ended.
        const std::pair<int, int> panel[] = {
            {1023, expect.pages},
            {1034, stored},
            {1041, expect.duplicates},
            {1037, expect.filtered},
            {1024, expect.pageErrors},
            {1035, expect.pictureErrors},
            {1019, 0},
            {1021, 0},
            {1018, 0},
        };
        // The failure message names the control and both values.
        for (const auto& [control, value] : panel)
            QVERIFY2(
                monitor.FieldText(control) == Text(value),
                qPrintable(QStringLiteral("c%1: %2, not %3").arg(control).arg(monitor.FieldText(control)).arg(value)));

        const QString pane = frame.findChild<QLabel*>(QStringLiteral("StatusPane1"))->text();
        const QRegularExpressionMatch statistics =
            QRegularExpression(
                QStringLiteral(R"(^\d+\.\d\dKB AVG Speed:\d+\.\d\dKB/sec Downloaded:(\d+)/(\d+) Queued:(\d+)/(\d+)$)"))
                .match(pane);
        QVERIFY2(statistics.hasMatch(), qPrintable(pane));
        QCOMPARE(statistics.captured(1), Text(stored));
        // Downloaded counts pictures plus pages.
        QCOMPARE(statistics.captured(2), Text(stored + expect.pages));
        QCOMPARE(statistics.captured(3), Text(0));
        QCOMPARE(statistics.captured(4), Text(0));

        QCOMPARE(StateTree::ImageOf(task), 0);
        QCOMPARE(frame.ReportTab()->findChild<QLabel*>(QStringLiteral("c1042"))->text(), Text(stored));
        // The links the run did not take, by reason: the other host's page is outside the scope, every
        // picture stored twice over is a duplicate, and the total is their sum.
        auto notTaken = [&frame](const char* reason)
        { return frame.ReportTab()->findChild<QLabel*>(QStringLiteral("NotTaken_") + reason)->text().toInt(); };
        QVERIFY(!frame.ReportTab()->findChild<QWidget*>(QStringLiteral("NotTakenBox"))->isHidden());
        // At least the other host's page is counted as outside the scope.
        QVERIFY(notTaken("scope") >= 1);
        QVERIFY(notTaken("duplicate") >= expect.duplicates);
        int sum = 0;
        // The nine reasons must add up exactly to the total label.
        for (const char* reason :
             {"kind", "profile", "scope", "filter", "robots", "duplicate", "level", "harvested", "preview"})
            sum += notTaken(reason);
        QCOMPARE(notTaken("total"), sum);
        const auto pictureFolder = f.session.PictureFolder();
        // A completed run leaves no pause files.
        QVERIFY(!std::filesystem::exists(pictureFolder / kPauseVisitedFile));
        QVERIFY(!std::filesystem::exists(pictureFolder / kPauseQueueFile));
    }

    void AfterARunThePictureViewsShowTheGallery()
    {
        NginxGallery gallery;
        FrameFixture f;
        f.options.threads = 5;
        MainWindow& frame = f.Start();
        // Shown and exposed so the views and the header have real geometry for the click below.
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(AddGalleryTask(frame, gallery) != nullptr);
        StartSavingProject(f);
        QVERIFY(frame.Running());
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);

        // The project's pictures as its database file holds them.
        const std::filesystem::path folder = f.session.PictureFolder();
        PictureLibrary stored;
        // A separate library reads the file, so the records come from disk and not from the
        // window's copy.
        QCOMPARE(stored.OpenPictureBase(folder / kPictureDatabaseFile), 1);
        const std::vector<PictureRecord> records = stored.Pictures();
        QCOMPARE(records.size(), gallery.site.Expect(-1).storedContents.size());

        StateTree& tree = *frame.ProjectWindow()->TaskTree();
        // Selects the project item so the Pictures tab shows the project's pictures.
        tree.setCurrentItem(tree.topLevelItem(0));
        PicturesView& view = *frame.PicturesTab();
        frame.MainTabs()->setCurrentWidget(&view);
        // Polled, since the count may arrive only after the tab is shown.
        QTRY_COMPARE(view.PictureCount(), static_cast<std::int64_t>(records.size()));

        // Each picture the kit decodes shows its own thumbnail, sized from the picture, not its type's badge.
        const PicturePageModel& model = *view.Model();
        PictureDecoder decoder;
        int decodable = 0;
        std::int32_t largest = 0;
        for (std::int64_t page = 1; page <= view.PageCount(); ++page)
        {
            // ShowPage may return false for the page already shown, which the second condition
            // accepts.
            QVERIFY(view.ShowPage(PicturesView::kGoToPage, page) || page == view.CurrentPage());
            for (int row = 0; row < model.Count(); ++row)
            {
                const PictureRecord& picture = model.Picture(row);
                largest = std::max(largest, picture.size);
                const auto file = StoredNameToPath(folder, FieldText(picture.savedName));
                QVERIFY(file.has_value());
                DecodedPicture decoded;
                // Pictures the decoder cannot read are skipped; the count after the loop then
                // requires there be none.
                if (decoder.DecodeFile(*file, {}, decoded) != DecodeResult::Ok)
                    continue;
                ++decodable;
                QTRY_VERIFY2(model.HasThumbnail(row), std::string(FieldText(picture.fileName)).c_str());
                const QImage thumbnail = model.index(row, 0).data(PicturePageModel::ThumbnailRole).value<QImage>();
                // The expected size is the decoded picture's full size fitted within 90 x 80.
                const PictureSize size =
                    ThumbnailSize(decoded.fullWidth, decoded.fullHeight, kThumbnailWidth, kThumbnailHeight);
                QCOMPARE(thumbnail.size(), QSize(size.width, size.height));
                // A real thumbnail, not the badge for the picture's type.
                QVERIFY(thumbnail != PicturePageModel::Badge(picture.type));
            }
        }
        // Every kind the gallery serves is one the kit reads.
        QCOMPARE(decodable, static_cast<int>(records.size()));

        // By size, then a click on the size column turns it round: the largest picture comes first.
        frame.Action(Command::DetailMode)->trigger();
        frame.Action(Command::SortBySize)->trigger();
        PictureListHeader& header = *view.List()->Header();
        QTRY_COMPARE(view.SortKey(), static_cast<int>(kSortSize));
        // The click lands 5 pixels into the size column's header, halfway down.
        QTest::mouseClick(
            header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(PicturePageModel::kSizeColumn) + 5, header.height() / 2));
        // The click turns the order to descending.
        QTRY_VERIFY(!header.Ascending());
        QTRY_COMPARE(model.Picture(0).size, largest);
        // The new sort starts again on the first page.
        QCOMPARE(view.CurrentPage(), std::int64_t{1});
        for (int row = 1; row < model.Count(); ++row)
            QVERIFY(model.Picture(row - 1).size >= model.Picture(row).size);

        // "Page address contains:" with the address of one page: the pictures found there, and no others.
        const GallerySite::Page& page = gallery.site.Pages().at(1);
        const QString address = QString::fromStdString(gallery.nginx.Url(page.path));
        frame.Action(Command::SearchPictures)->trigger();
        frame.SearchTab()->findChild<QLineEdit*>(QStringLiteral("SearchUrl"))->setText(address);
        frame.SearchTab()->findChild<QPushButton*>(QStringLiteral("SearchButton"))->click();
        QCOMPARE(frame.MainTabs()->currentWidget(), static_cast<QWidget*>(frame.SearchTab()));
        std::set<std::string> onThePage;
        std::set<std::string> onThisPageAlone;
        for (const std::string& link : page.links)
        {
            // Links start with a slash, dropped so the link joins onto the site's root.
            const auto file = gallery.site.Root() / link.substr(1);
            // Pages and links without a file on disk are left out; pictures are matched by their
            // bytes.
            if (!link.ends_with(".html") && std::filesystem::is_regular_file(file))
            {
                onThePage.insert(ReadFileBytes(file));
                // Pictures under /img/ belong to this page alone, so each of them must be found.
                if (link.starts_with("/img/"))
                    onThisPageAlone.insert(ReadFileBytes(file));
            }
        }
        QVERIFY(onThisPageAlone.size() >= 3);
        const PicturePageModel& found = *frame.SearchTab()->Model();
        std::set<std::string> foundContents;
        for (int row = 0; row < found.Count(); ++row)
        {
            const PictureRecord& picture = found.Picture(row);
            // Every result was found on the searched page.
            QCOMPARE(QString::fromStdString(picture.referrer), address);
            const std::string bytes = ReadFileBytes(*StoredNameToPath(folder, FieldText(picture.savedName)));
            QVERIFY2(onThePage.contains(bytes), std::string(FieldText(picture.fileName)).c_str());
            foundContents.insert(bytes);
        }
        for (const std::string& bytes : onThisPageAlone)
            QVERIFY(foundContents.contains(bytes));
    }
};

QTEST_MAIN(RunGalleryTest)
#include "run_gallery_test.moc"
