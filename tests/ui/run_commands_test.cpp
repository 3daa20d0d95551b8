/*
 * Drives the main window through whole runs against a local GalleryServer and checks what the
 * window shows: the Monitor fields, the status bar, the task's state image, the Report tab, the
 * commands it enables, and the prompter's messages. Most tests build a FrameFixture, save a
 * one-task project and type the server's start address through StartWithTask, trigger Start
 * through StartRun, then poll with QTRY up to kRunDeadline until Running() turns false. Pause
 * files and the error log's CRLF rows are read straight from the picture folder.
 * ProgressDialogHides catches a progress dialog's counters as it hides, and WritesFailWhenArmed
 * makes the database writes fail only after a run has finished.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "bench/synthetic_pictures.h"
#include "model/picture_folder.h"
#include "platform/durable_file.h"
#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/gallery_server.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/main_window.h"
#include "ui/pictures/pictures_view.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"
#include "ui/run/gui_run.h"
#include "ui/run/monitor_view.h"
#include "ui/run/report_view.h"

using namespace fotorake;

using namespace std::chrono_literals;

namespace
{
// Milliseconds each QTRY waits for a run to end or reach a state; thirty seconds against the local
// server.
constexpr int kRunDeadline = 30'000;

// Fails every write of the picture database's replacement files once armed.
class WritesFailWhenArmed final : public WriteFaults
{
public:
    // The write's number is ignored: every write fails once armed is true, and none before, so a
    // run can store its pictures first.
    bool FailWrite(std::size_t) override { return armed; }
    // Set by a test only after its run has ended, so only the maintenance commands meet the
    // failures.
    bool armed = false;
};

// Calls `seen` with every progress dialog that hides: its progress arrives by queued calls, so a timer
// could miss the last of it, while the dialog hides only after its last step.
class ProgressDialogHides final : public QObject
{
public:
    // Installed on the application object, so it sees the events of every object, dialogs created
    // later included; it observes only while it exists.
    explicit ProgressDialogHides(std::function<void(const ProgressDialog&)> seen) : seen_(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    // Removed on destruction, which is what lets a scoped block limit the watching to the calls
    // inside it.
    ~ProgressDialogHides() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only Hide events of ProgressDialog objects reach the callback; a dialog that hides more
        // than once calls it each time, so callers keep the largest or the last value.
        if (const auto* dialog = qobject_cast<ProgressDialog*>(watched);
            dialog != nullptr && event->type() == QEvent::Hide)
            seen_(*dialog);
        // Returns false so the event still reaches the dialog and its own handling is unchanged.
        return false;
    }

private:
    std::function<void(const ProgressDialog&)> seen_;
};

// A run counts as paused only when both pause files are in the picture folder; either one alone
// counts as not paused.
bool Paused(const FrameFixture& f)
{
    const auto folder = f.session.PictureFolder();
    return std::filesystem::exists(folder / kPauseVisitedFile) && std::filesystem::exists(folder / kPauseQueueFile);
}

// Counts the error log's rows by its CRLF pairs, so a last row without a line end is not counted.
std::size_t LogRows(const FrameFixture& f)
{
    const std::string log = ReadFileBytes(f.session.PictureFolder() / kErrorLogFile);
    std::size_t rows = 0;
    // Each search starts two past the last find, so each pair counts once; for "a\r\nb\r\n" the
    // finds land at 1 and 4, giving two rows.
    for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
        ++rows;
    return rows;
}

// The first task under the first top-level item; the project must hold at least one task or
// child(0) gives null.
QTreeWidgetItem* TaskItem(MainWindow& frame)
{
    return frame.ProjectWindow()->TaskTree()->topLevelItem(0)->child(0);
}

// A saved project with one task whose starting address is typed into the site-options editor.
MainWindow& StartWithTask(FrameFixture& f, const QString& address, int connections)
{
    // The fixture's options are set before the project is made and the window started.
    f.options.threads = connections;
    f.options.delay = 0;
    const auto file = f.MakeProject("run.FRP", {QStringLiteral("gallery")});
    MainWindow& frame = f.Start(QString::fromStdString(file.string()));
    // The task is made current first so the task editor shows it before its address field is
    // filled.
    frame.ProjectWindow()->TaskTree()->setCurrentItem(TaskItem(frame));
    // The address goes into the editor's field found by object name, through setText alone.
    frame.TaskEditorPane()->findChild<QLineEdit*>(QStringLiteral("c1038"))->setText(address);
    return frame;
}

void StartRun(MainWindow& frame)
{
    // Lets queued updates reach the actions first, since Start is enabled only once the window has
    // taken in its state.
    QApplication::processEvents();
    // QVERIFY returns from this helper only, not from the calling test, so with Start disabled the
    // caller goes on and fails at its own next check.
    QVERIFY(frame.Action(Command::Start)->isEnabled());
    frame.Action(Command::Start)->trigger();
}

std::set<std::string> StoredNames(const FrameFixture& f)
{
    // A set, so two records under one name show as fewer names than records.
    std::set<std::string> names;
    for (const PictureRecord& picture : f.pictures.Pictures())
        names.insert(std::string(FieldText(picture.fileName)));
    return names;
}
} // namespace

class RunCommandsTest final : public QObject
{
    Q_OBJECT

private slots:
    void ARunFromTheWindowEntersEveryPictureAndEndsCompleted()
    {
        // Six pictures served with no added wait, fetched over five connections.
        GalleryServer site(6, 0ms);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 5);
        StartRun(frame);
        // Running is already true when Start returns, before any picture arrives.
        QVERIFY(frame.Running());
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        // The completion message is the only prompt; any other would lengthen the vector and fail
        // the comparison.
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Completed."});
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{6});
        QCOMPARE(StoredNames(f).size(), std::size_t{6});

        const MonitorView& monitor = *frame.MonitorTab();
        // No connection rows are left once the run has ended.
        QCOMPARE(monitor.RowCount(), 0);
        QCOMPARE(monitor.FieldText(1023), QStringLiteral("1"));
        QCOMPARE(monitor.FieldText(1034), QStringLiteral("6"));
        QCOMPARE(monitor.FieldText(1041), QStringLiteral("1"));
        QCOMPARE(monitor.FieldText(1035), QStringLiteral("1"));
        QCOMPARE(monitor.FieldText(1024), QStringLiteral("0"));
        QCOMPARE(monitor.FieldText(1019), QStringLiteral("0"));
        QCOMPARE(monitor.FieldText(1021), QStringLiteral("0"));

        const QString pane = frame.findChild<QLabel*>(QStringLiteral("StatusPane1"))->text();
        const QRegularExpression statistics(
            QStringLiteral(R"(^\d+\.\d\dKB AVG Speed:\d+\.\d\dKB/sec Downloaded:(\d+)/(\d+) Queued:(\d+)/(\d+)$)"));
        const QRegularExpressionMatch match = statistics.match(pane);
        QVERIFY2(match.hasMatch(), qPrintable(pane));
        QCOMPARE(match.captured(1), QStringLiteral("6"));
        // Seven is the six pictures plus the one page, the same stored-plus-pages sum the gallery
        // test checks.
        QCOMPARE(match.captured(2), QStringLiteral("7"));
        // The fourth capture must be zero; the third is not checked here.
        QCOMPARE(match.captured(4), QStringLiteral("0"));

        // Image 0 marks a task that has ended; 2 is what a running task shows, as a later test
        // checks.
        QCOMPARE(StateTree::ImageOf(TaskItem(frame)), 0);
        QCOMPARE(frame.ReportTab()->findChild<QLabel*>(QStringLiteral("c1042"))->text(), QStringLiteral("6"));
        // Nothing was refused, and the six new pictures' look hashes are counted as they were kept.
        QCOMPARE(frame.ReportTab()->findChild<QLabel*>(QStringLiteral("BandwidthSaved"))->text(),
                 QStringLiteral("0.00 MB"));
        // Only that the label has text; its value is not fixed here.
        QVERIFY(!frame.ReportTab()->findChild<QLabel*>(QStringLiteral("SimilarGroups"))->text().isEmpty());
        // A completed run leaves no pause files behind.
        QVERIFY(!Paused(f));
        // Start is enabled again only after pending events have been handled.
        QApplication::processEvents();
        QVERIFY(frame.Action(Command::Start)->isEnabled());
    }

    void ANewProjectFromTheWizardIsNamedAtStartAndRunsFiftyConnections()
    {
        GalleryServer site(60, 0ms);
        FrameFixture f;
        // Fifty connections for sixty pictures.
        f.options.threads = 50;
        f.options.delay = 0;
        MainWindow& frame = f.Start();
        // WhenModal answers the wizard that NewTask opens: it fills the address box and clicks the
        // button named c1.
        WhenModal(
            [&site](QWidget* wizard)
            {
                wizard->findChild<QPlainTextEdit*>(QStringLiteral("c1038"))->setPlainText(site.start);
                wizard->findChild<QPushButton*>(QStringLiteral("c1"))->click();
            });
        frame.Action(Command::NewTask)->trigger();
        // The path the save dialog will hand back; Start asks for one because the new project has
        // never been saved.
        const QString file = QString::fromStdString((f.dir / "Named.FRP").string());
        f.saveFiles = {file};
        StartRun(frame);
        // Exactly one save dialog was offered.
        QCOMPARE(f.saveProposals.size(), qsizetype{1});
        // The proposal is named after the first task's site, the project after the file chosen.
        QVERIFY2(f.saveProposals[0].endsWith(QStringLiteral("/127.0.0.1.FRP")), qPrintable(f.saveProposals[0]));
        QCOMPARE(QString::fromStdString(f.session.ProjectPath().string()), file);
        // The project's tree item takes the chosen file's base name.
        QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->text(0), QStringLiteral("Named"));
        QVERIFY(frame.Running());
        // All fifty connection rows exist as soon as Start returns.
        QCOMPARE(frame.MonitorTab()->RowCount(), 50);
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Completed."});
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{60});
        QCOMPARE(frame.MonitorTab()->FieldText(1034), QStringLiteral("60"));
        // The window title follows the project's new name.
        QCOMPARE(frame.windowTitle(), QStringLiteral("Named \u2014 Fotorake"));
    }

    // The run records its pictures itself: a window that is busy for two seconds holds no worker up, and
    // shows every picture once it is free again.
    void ABusyWindowHoldsNoWorkerUp()
    {
        // Three hundred pictures at 10ms each keep the run going through the two-second stall.
        GalleryServer site(300, 10ms);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 5);
        StartRun(frame);
        // Waits for a first picture so the stall falls in the middle of the run.
        QTRY_VERIFY_WITH_TIMEOUT(!f.pictures.Pictures().empty(), kRunDeadline);
        const std::size_t before = f.pictures.Pictures().size();
        std::this_thread::sleep_for(2s); // the GUI thread, and with it the window, does nothing else meanwhile
        const std::size_t after = f.pictures.Pictures().size();
        // More than twenty new records while the GUI thread slept shows that the workers store
        // pictures without the window's event loop.
        QVERIFY2(after > before + 20, qPrintable(QStringLiteral("%1 pictures, then %2").arg(before).arg(after)));
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{300});
        // The Pictures tab, updated after the stall, shows all three hundred.
        QCOMPARE(frame.PicturesTab()->PictureCount(), 300);
    }

    // Pictures arrive slowly: each connection's row names the address it fetches and the bytes so far,
    // and the connection count is that of the busy rows.
    void MonitorRowsNameWhatEachConnectionFetches()
    {
        // Each picture takes 150ms, long enough to catch the three connections mid-fetch.
        GalleryServer site(12, 150ms);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 3);
        // A 100ms monitor tick refreshes the rows often enough to see each one fetching.
        frame.Run().objects.monitor.tick = 100ms;
        StartRun(frame);
        const MonitorView& monitor = *frame.MonitorTab();
        // Everything up to and including the start address's last slash, where the pictures are
        // expected.
        const QString folder = site.start.left(site.start.lastIndexOf(QLatin1Char('/')) + 1);
        // A row reads "Downloading <folder digits.png> (x.y of x.y KB)"; the folder is escaped so
        // its dots and slashes match literally.
        const QRegularExpression fetching(
            QStringLiteral("^Downloading <%1\\d+\\.png> \\(\\d+\\.\\d of \\d+\\.\\d KB\\)$")
                .arg(QRegularExpression::escape(folder)));
        const auto rows = [&monitor]
        {
            QStringList texts;
            const QAbstractItemModel* model = monitor.Tree()->model();
            // The connection rows are children of the tree's first top-level item, not top-level
            // rows.
            const QModelIndex root = model->index(0, 0);
            for (int row = 0; row < model->rowCount(root); ++row)
                texts << model->index(row, 0, root).data().toString();
            return texts;
        };
        const auto allFetching = [&]
        {
            const QStringList texts = rows();
            // All three rows must match in the same snapshot, not each at some moment.
            return texts.size() == 3 &&
                   std::all_of(texts.begin(), texts.end(),
                               [&](const QString& text) { return fetching.match(text).hasMatch(); });
        };
        // Rows and count are polled together so they agree at one moment.
        QTRY_VERIFY_WITH_TIMEOUT(allFetching() && monitor.FieldText(1018) == QStringLiteral("3"), kRunDeadline);
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        QCOMPARE(monitor.RowCount(), 0);
        QCOMPARE(monitor.FieldText(1018), QStringLiteral("0"));
    }

    void WhileRunningRowsImagesCommandsAndCloseRefused()
    {
        GalleryServer site(12, 150ms);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 3);
        StartRun(frame);
        QVERIFY(frame.Running());
        QCOMPARE(frame.MonitorTab()->RowCount(), 3);
        // Image 2 marks the running task.
        QCOMPARE(StateTree::ImageOf(TaskItem(frame)), 2);
        // Pending events run first so the actions reflect the running state before they are
        // checked.
        QApplication::processEvents();
        for (Command command :
             {Command::Start, Command::Options, Command::RebuildThumbnails, Command::OptimizeThumbnails,
              Command::OptimizeProjectData, Command::SetPassword, Command::NewProject, Command::OpenProject})
            QVERIFY2(!frame.Action(command)->isEnabled(), qPrintable(frame.Action(command)->objectName()));
        QVERIFY(frame.Action(Command::Pause)->isEnabled());
        QVERIFY(frame.Action(Command::Abort)->isEnabled());

        // close() returns false during a run, and the window says why in one message.
        QVERIFY(!frame.close());
        QCOMPARE(f.prompter.messages,
                 std::vector<std::string>{"The project is still downloading; please abort or pause it first."});
        f.prompter.messages.clear();

        // Abort comes only after a picture has been stored, so a partial run is what ends.
        QTRY_VERIFY_WITH_TIMEOUT(frame.Run().objects.counters.picturesDownloaded > 0, kRunDeadline);
        frame.Action(Command::Abort)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Aborted."});
        // Abort, unlike Pause, leaves no pause files.
        QVERIFY(!Paused(f));
        QCOMPARE(StateTree::ImageOf(TaskItem(frame)), 0);
        QCOMPARE(frame.MonitorTab()->RowCount(), 0);
    }

    // Failures come all through the run: the error log and the Monitor keep those before the pause.
    void PausedRunResumesInANewWindowWithEveryPictureOnce()
    {
        GalleryServer site(12, 150ms, true);
        FrameFixture f;
        MainWindow& first = StartWithTask(f, site.start, 3);
        StartRun(first);
        // Waits for both a stored picture and a failure, so the pause interrupts a run that has
        // some of each.
        QTRY_VERIFY_WITH_TIMEOUT(first.Run().objects.counters.picturesDownloaded > 0 &&
                                     first.Run().objects.counters.pictureErrors > 0,
                                 kRunDeadline);
        first.Action(Command::Pause)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!first.Running(), kRunDeadline);
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Paused."});
        QVERIFY(Paused(f));
        const std::size_t before = f.pictures.Pictures().size();
        // The pause came mid-run: some but not all of the twelve pictures are stored.
        QVERIFY(before > 0 && before < 12);
        const std::size_t errorsBefore = LogRows(f);
        // Thirteen rows make the whole run's log, so fewer means the pause came before the end.
        QVERIFY(errorsBefore > 0 && errorsBefore < 13);
        // The Monitor's count agrees with the log's rows at the pause.
        QCOMPARE(first.MonitorTab()->FieldText(1035), QString::number(errorsBefore));
        QApplication::processEvents();
        QVERIFY(first.Action(Command::Start)->isEnabled());
        const QString project = QString::fromStdString(f.session.ProjectPath().string());
        // The paused window can close; resetting the fixture's frame lets Start open a new window
        // on the same project.
        QVERIFY(first.close());
        f.frame.reset();

        f.prompter.messages.clear();
        // The one answer says yes to the resume question Start will ask.
        f.prompter.answers = {true};
        MainWindow& second = f.Start(project);
        // The paused links are read back under "Loading paused links...": its counters when it closes.
        qint64 restored = 0;
        {
            // Keeps the largest sum of the dialog's two counters, in case it hides more than once;
            // the watcher ends with its block, right after StartRun.
            const ProgressDialogHides watch(
                [&restored](const ProgressDialog& dialog)
                {
                    if (dialog.windowTitle() == QStringLiteral("Loading paused links..."))
                        restored = std::max(restored, dialog.Counter(false) + dialog.Counter(true));
                });
            StartRun(second);
        }
        // Some links were read back from the pause files.
        QVERIFY(restored > 0);
        // Exactly one question was asked: whether to resume.
        QCOMPARE(f.prompter.questions.size(), std::size_t{1});
        QTRY_VERIFY_WITH_TIMEOUT(!second.Running(), kRunDeadline);
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Completed."});
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{12});
        QCOMPARE(StoredNames(f).size(), std::size_t{12});
        QVERIFY(!Paused(f));
        // Twelve missing between the pictures and one at the end; the Monitor and the status bar count
        // the whole run.
        QCOMPARE(LogRows(f), std::size_t{13});
        const MonitorView& monitor = *second.MonitorTab();
        // The error count covers both windows' runs, thirteen in all.
        QCOMPARE(monitor.FieldText(1035), QStringLiteral("13"));
        QCOMPARE(monitor.FieldText(1034), QStringLiteral("12"));
        QCOMPARE(monitor.FieldText(1023), QStringLiteral("1"));
        const QString pane = second.findChild<QLabel*>(QStringLiteral("StatusPane1"))->text();
        QVERIFY2(pane.contains(QStringLiteral("Downloaded:12/")), qPrintable(pane));
    }

    void DecliningToResumeStartsAFreshRunAndDropsThePauseFiles()
    {
        GalleryServer site(12, 150ms, true);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 3);
        StartRun(frame);
        QTRY_VERIFY_WITH_TIMEOUT(frame.Run().objects.counters.picturesDownloaded > 0, kRunDeadline);
        frame.Action(Command::Pause)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        QVERIFY(Paused(f));
        f.prompter.messages.clear();
        // No to the resume question, so the run begins again from the start address.
        f.prompter.answers = {false};
        StartRun(frame);
        QCOMPARE(f.prompter.questions.size(), std::size_t{1});
        QVERIFY(frame.Running());
        // The pause files are gone as soon as Start returns, before the new run ends.
        QVERIFY(!Paused(f));
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Download Completed."});
        // Twelve names and twelve records: the restarted run stored no picture twice, though the
        // first run had stored some.
        QCOMPARE(StoredNames(f).size(), std::size_t{12});
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{12});
        // The restarted run's log and counters are its own.
        QCOMPARE(LogRows(f), std::size_t{13});
        // Thirteen, not more: the paused run's failures are not added to the restarted one's.
        QCOMPARE(frame.MonitorTab()->FieldText(1035), QStringLiteral("13"));
    }

    void ShortDiskPausesWithItsOwnMessage()
    {
        GalleryServer site(12, 150ms);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 2);
        // A freeSpace limit of 50 against 10 free megabytes reported for any path, so the run must
        // pause.
        f.options.freeSpace = 50;
        // The disk query is replaced, so the result does not depend on the machine's disk.
        frame.Monitor().freeMegabytes = [](const std::filesystem::path&) { return std::optional<std::int64_t>(10); };
        // A 100ms tick brings the disk check round quickly, which is why six seconds are enough to
        // wait.
        frame.Monitor().tick = 100ms;
        StartRun(frame);
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), 6000);
        // The pause gets its own message, not "Download Paused.".
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Free disk space is below the limit, download Paused."});
    }

    void KilobytesAndSpeedMoveOnlyEveryThirdTick()
    {
        GalleryServer site(12, 150ms);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 2);
        constexpr auto tick = 100ms;
        frame.Monitor().tick = tick;
        const MonitorView& monitor = *frame.MonitorTab();
        // Every value the panel's two fields take, in turn.
        QStringList kilobytes;
        QStringList speeds;
        // A 1ms timer samples the two fields far more often than the tick, recording a value only
        // when it differs from the last one kept.
        QTimer watch;
        watch.setInterval(1);
        // The frame is the connection's context, so the lambda runs in the GUI thread and is
        // disconnected if the frame goes.
        connect(&watch, &QTimer::timeout, &frame,
                [&]
                {
                    if (kilobytes.isEmpty() || kilobytes.back() != monitor.FieldText(1039))
                        kilobytes.push_back(monitor.FieldText(1039));
                    if (speeds.isEmpty() || speeds.back() != monitor.FieldText(1020))
                        speeds.push_back(monitor.FieldText(1020));
                });
        // The clock starts before Start, so the measured time is an upper bound on the run.
        const auto began = std::chrono::steady_clock::now();
        StartRun(frame);
        watch.start();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        watch.stop();
        const auto ran = std::chrono::steady_clock::now() - began;
        // The panel is read once a tick, but the two figures move on every third tick only: with the
        // first value and the final one, never more values than that allows.
        const auto most = static_cast<qsizetype>(ran / (3 * tick)) + 3;
        const QString seen = kilobytes.join(QLatin1Char(' ')) + QStringLiteral(" | ") + speeds.join(QLatin1Char(' '));
        // At least three values, the first and final included, so the field did move during the
        // run.
        QVERIFY2(kilobytes.size() >= 3 && kilobytes.size() <= most, qPrintable(seen));
        QVERIFY2(speeds.size() >= 3 && speeds.size() <= most, qPrintable(seen));
    }

    void StartWithoutAnEnabledTaskIsRefused()
    {
        FrameFixture f;
        // The project's one task is given as "-off", and Start must refuse it as not enabled.
        const auto file = f.MakeProject("off.FRP", {QStringLiteral("-off")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        StartRun(frame);
        QVERIFY(!frame.Running());
        QCOMPARE(
            f.prompter.messages,
            std::vector<std::string>{"There are no enabled tasks in this project; please add or enable a task first."});
    }

    void ErrorLogWritesTheReportAndOpensItsFile()
    {
        FrameFixture f;
        const auto file = f.MakeProject("report.FRP", {QStringLiteral("one")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        // Before any run the Report tab shows zero pictures and zero megabytes.
        QCOMPARE(frame.ReportTab()->findChild<QLabel*>(QStringLiteral("c1042"))->text(), QStringLiteral("0"));
        QCOMPARE(frame.ReportTab()->findChild<QLabel*>(QStringLiteral("c1039"))->text(), QStringLiteral("0.00 MB"));
        auto* errorLog = frame.ReportTab()->findChild<QPushButton*>(QStringLiteral("c1140"));
        // The click writes Report.htm into the picture folder and asks to open it, which the
        // fixture records.
        errorLog->click();
        const auto page = f.session.PictureFolder() / "Report.htm";
        QVERIFY(std::filesystem::exists(page));
        QCOMPARE(f.openedUrls.size(), std::size_t{1});
        QCOMPARE(f.openedUrls[0], QUrl::fromLocalFile(QString::fromStdString(page.string())));

        // A directory under the page's name makes writing the report fail, so the second click
        // shows a message and opens nothing more.
        std::filesystem::remove(page);
        std::filesystem::create_directory(page);
        errorLog->click();
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Can't create report.htm"});
        QCOMPARE(f.openedUrls.size(), std::size_t{1});
    }

    void MaintenanceReopensTheProject()
    {
        GalleryServer site(4, 0ms);
        FrameFixture f;
        MainWindow& frame = StartWithTask(f, site.start, 2);
        StartRun(frame);
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        f.prompter.messages.clear();
        QApplication::processEvents();
        // Each command must be enabled after the run, show no message, and leave the four pictures
        // and the single task in place once the project is reopened.
        for (Command command : {Command::RebuildThumbnails, Command::OptimizeThumbnails, Command::OptimizeProjectData})
        {
            QVERIFY(frame.Action(command)->isEnabled());
            frame.Action(command)->trigger();
            QVERIFY(f.prompter.messages.empty());
            QCOMPARE(f.pictures.Pictures().size(), std::size_t{4});
            QCOMPARE(frame.ProjectWindow()->TaskTree()->topLevelItem(0)->childCount(), 1);
        }
    }

    void MaintenanceOfAThousandPicturesShowsItsCountersAndReopens()
    {
        FrameFixture f;
        const auto file = f.MakeProject("big.FRP", {QStringLiteral("one")});
        {
            // The project's database is replaced with a thousand synthetic records before the
            // window opens; the block closes the stream so the file is complete when it is read.
            std::ofstream out(f.dir / "big.files" / "FotoInfo.dat", std::ios::binary | std::ios::trunc);
            WriteSyntheticPictures(out, 1000, 1);
        }
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{1000});
        auto* totalPictures = frame.ReportTab()->findChild<QLabel*>(QStringLiteral("c1042"));
        QCOMPARE(totalPictures->text(), QStringLiteral("1000"));
        // The counters as the maintenance dialog showed them when it hid itself once the last item was
        // done: total, finished, removed.
        QStringList shown;
        // Lives to the end of the test, so it catches both maintenance dialogs.
        const ProgressDialogHides watch(
            [&shown](const ProgressDialog& dialog)
            {
                if (dialog.windowTitle() == QStringLiteral("Maintaining database..."))
                    shown = {dialog.findChild<QLabel*>(QStringLiteral("c1131"))->text(),
                             dialog.findChild<QLabel*>(QStringLiteral("c1132"))->text(),
                             dialog.findChild<QLabel*>(QStringLiteral("c1133"))->text()};
            });
        frame.Action(Command::OptimizeThumbnails)->trigger();
        // Compared right after the trigger, so the dialog has hidden by then; total, finished,
        // removed.
        QCOMPARE(shown, (QStringList{QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("0")}));
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{1000});
        // None of the records has its file: optimizing the project's data drops them all, and the
        // reopened project shows none.
        shown.clear();
        frame.Action(Command::OptimizeProjectData)->trigger();
        // All thousand removed and none finished.
        QCOMPARE(shown, (QStringList{QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("1000")}));
        QVERIFY(f.prompter.messages.empty());
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{0});
        // The Report tab's total follows the reopened, empty project.
        QCOMPARE(totalPictures->text(), QStringLiteral("0"));
    }

    void FailedMaintenanceSaysSoAndKeepsTheDatabase()
    {
        GalleryServer site(3, 0ms);
        // Declared before the fixture so it outlives it; the fixture is handed its address.
        WritesFailWhenArmed faults;
        FrameFixture f(&faults);
        MainWindow& frame = StartWithTask(f, site.start, 2);
        StartRun(frame);
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);
        f.prompter.messages.clear();
        const auto database = f.session.PictureFolder() / "FotoInfo.dat";
        // The database's size before the failing commands, to compare after.
        const auto size = std::filesystem::file_size(database);
        faults.armed = true;
        const std::pair<Command, const char*> commands[] = {
            {Command::RebuildThumbnails,
             "Can't rebuild thumbnails database,please check the file attribute and disk space."},
            {Command::OptimizeThumbnails,
             "Can't optimize thumbnails database,please check the file attribute and disk space."},
            {Command::OptimizeProjectData,
             "Can't optimize project database,please check the file attribute and disk space."},
        };
        // Each command must give exactly its own message.
        for (const auto& [command, message] : commands)
        {
            f.prompter.messages.clear();
            // The commands come back once the window has taken in the end of the run.
            QTRY_VERIFY(frame.Action(command)->isEnabled());
            frame.Action(command)->trigger();
            // The messages joined in brackets, shown if the comparison fails.
            std::string shown;
            for (const std::string& text : f.prompter.messages)
                shown += "[" + text + "]";
            QVERIFY2(f.prompter.messages == std::vector<std::string>{message}, shown.c_str());
        }
        // Same size and still three records: the failed writes left the database as it was.
        QCOMPARE(std::filesystem::file_size(database), size);
        QCOMPARE(f.pictures.Pictures().size(), std::size_t{3});
    }
};

QTEST_MAIN(RunCommandsTest)
#include "run_commands_test.moc"
