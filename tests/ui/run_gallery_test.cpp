#include <filesystem>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "model/picture_folder.h"
#include "tests/e2e/gallery_site.h"
#include "tests/support/nginx_process.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/frame_fixture.h"
#include "ui/docking_wnd.h"
#include "ui/main_frame.h"
#include "ui/monitor_view.h"
#include "ui/report_view.h"
#include "ui/state_tree_ctrl.h"

namespace
{
constexpr int kRunDeadline = 120'000;

// The generated gallery, three page levels deep, served by nginx.
struct NginxGallery
{
    TempDir folder;
    GallerySite site{folder / "site", 2};
    NginxProcess nginx{folder.Path(), site.Root(), site.NginxDirectives()};
};

QString Text(int number)
{
    return QString::number(number);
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
        CMainFrame& frame = f.Start();
        QVERIFY(f.session.ProjectPath().empty());

        const QString address = QString::fromStdString(gallery.nginx.Url("/index.html"));
        WhenModal(
            [&address](QWidget* wizard)
            {
                wizard->findChild<QPlainTextEdit*>(QStringLiteral("c1038"))->setPlainText(address);
                // Pages within the site, on the second page: the other host's page is left alone.
                auto* pages = wizard->findChild<QTreeWidget*>();
                pages->setCurrentItem(pages->topLevelItem(1));
                wizard->findChild<QAbstractButton*>(QStringLiteral("c1053"))->click();
                wizard->findChild<QPushButton*>(QStringLiteral("c1"))->click();
            });
        frame.Action(32821)->trigger();
        QTreeWidgetItem* task = frame.ProjectWindow()->TaskTree()->topLevelItem(0)->child(0);
        QVERIFY(task != nullptr);

        const QString file = QString::fromStdString((f.dir / "Gallery.FRP").string());
        f.saveFiles = {file};
        QApplication::processEvents();
        QVERIFY(frame.Action(32800)->isEnabled());
        frame.Action(32800)->trigger();
        QCOMPARE(f.saveProposals.size(), qsizetype{1});
        QCOMPARE(QString::fromStdString(f.session.ProjectPath().string()), file);
        QVERIFY(frame.Running());
        QCOMPARE(frame.MonitorView()->RowCount(), connections);
        QCOMPARE(CStateTreeCtrl::ImageOf(task), 2);
        if (delay > 0)
        {
            QApplication::processEvents();
            QVERIFY(frame.Running());
            // Start, Options, the bulk check commands, the database commands, Set Password, New and Open
            // Project and Remove Task wait for the run; Pause and Abort are what it offers.
            for (int command : {32800, 32799, 32860, 32859, 32858, 32864, 32869, 32862, 32887, 32888, 32889, 32891,
                                57600, 57601, 32822})
                QVERIFY2(!frame.Action(command)->isEnabled(), qPrintable(QString::number(command)));
            QVERIFY(frame.Action(32792)->isEnabled());
            QVERIFY(frame.Action(32813)->isEnabled());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);

        const GallerySite::Expectation expect = gallery.site.Expect(-1);
        QVERIFY(expect.duplicates > 0 && expect.pageErrors > 0 && expect.pictureErrors > 0);
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Completed."});
        const int stored = static_cast<int>(f.pictures.Pictures().size());
        QCOMPARE(stored, static_cast<int>(expect.storedContents.size()));

        const CMonitorView& monitor = *frame.MonitorView();
        QCOMPARE(monitor.RowCount(), 0);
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
        QCOMPARE(statistics.captured(2), Text(stored + expect.pages));
        QCOMPARE(statistics.captured(3), Text(0));
        QCOMPARE(statistics.captured(4), Text(0));

        QCOMPARE(CStateTreeCtrl::ImageOf(task), 0);
        QCOMPARE(frame.ReportView()->findChild<QLabel*>(QStringLiteral("c1042"))->text(), Text(stored));
        const auto pictureFolder = f.session.PictureFolder();
        QVERIFY(!std::filesystem::exists(pictureFolder / kPauseVisitedFile));
        QVERIFY(!std::filesystem::exists(pictureFolder / kPauseQueueFile));
    }
};

QTEST_MAIN(RunGalleryTest)
#include "run_gallery_test.moc"
