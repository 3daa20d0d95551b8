/*
 * Drives GuiRunObserver from many worker threads while the GUI thread's event loop is idle, then
 * lets the QTRY macros spin events so the queued reports arrive. The tests check that reports are
 * merged per connection, translated, and carry their own copy of each thumbnail. The last slot
 * builds a RunMonitor over a LinkStore and shared RunCounters and wraps it in a MonitorView. It
 * then checks the connection tree, the counter fields filled from a RunSample, and their tooltips.
 * Each slot makes its own QObject as the receiving context, so every connection made there ends
 * with the slot.
 */
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <QApplication>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeView>

#include "engine/link_store.h"
#include "engine/run_monitor.h"
#include "model/picture_record.h"
#include "picture/thumbnail_bitmap.h"
#include "platform/prompter.h"
#include "platform/user_text.h"
#include "tests/ui/pseudo_translator.h"
#include "ui/run/gui_run_observer.h"
#include "ui/run/monitor_view.h"

using namespace fotorake;

// The observer's reports to the GUI thread, and the Monitor view's rows and counter panel.
class RunObserverTest final : public QObject
{
    Q_OBJECT

private slots:
    // Fifty threads each post 10,000 statuses for their own connection while no events are
    // processed. At most one report may wait per connection, so the queue never exceeds 50 however
    // fast they post. Once events run, every connection shows its last text, piece 9999.
    void StatusUpdatesAreCoalescedPerConnection()
    {
        QObject gui;
        GuiRunObserver observer(gui, [](const PictureRecord&, const QImage&) {});
        // One slot per connection, indexed by the connection number the signal carries; every one
        // must end holding the final text.
        std::vector<QString> last(50);
        connect(&observer, &GuiRunObserver::connectionChanged, &gui,
                [&](int connection, const QString& text, int) { last[static_cast<std::size_t>(connection)] = text; });
        // Highest pending count any worker saw, kept as a compare-and-swap maximum.
        std::atomic<int> mostPending{0};
        std::vector<std::thread> workers;
        for (int connection = 0; connection < 50; ++connection)
            workers.emplace_back(
                [&, connection]
                {
                    for (int i = 0; i < 10'000; ++i)
                    {
                        // i % 101 keeps the third value between 0 and 100.
                        observer.ConnectionStatus(connection, "piece " + std::to_string(i), i % 101);
                        int pending = observer.PendingUpdates();
                        int seen = mostPending.load();
                        // On failure compare_exchange_weak reloads seen with the current maximum,
                        // so the loop ends once pending is no longer larger or the store succeeds.
                        while (pending > seen && !mostPending.compare_exchange_weak(seen, pending))
                        {
                        }
                    }
                });
        for (std::thread& worker : workers)
            worker.join();
        // Checked after the joins but before any event has been processed, so every update is
        // still waiting or has been merged.
        QVERIFY(mostPending.load() <= 50);
        QVERIFY(observer.PendingUpdates() <= 50);
        // QTRY_COMPARE spins the event loop, delivering the queued reports until none is pending.
        QTRY_COMPARE(observer.PendingUpdates(), 0);
        for (const QString& text : last)
            QCOMPARE(text, QStringLiteral("piece 9999"));
    }

    // The core's status texts and run messages reach the window translated, their values as they were;
    // texts the core does not make from a pattern pass unchanged.
    void CoreTextsAreTranslatedWithTheirValuesKept()
    {
        // The expectations below show translated text as upper case in brackets, so a translated
        // string is told apart from an untouched one.
        PseudoTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QObject gui;
        GuiRunObserver observer(gui, [](const PictureRecord&, const QImage&) {});
        QString status;
        QStringList messages;
        connect(&observer, &GuiRunObserver::connectionChanged, &gui,
                [&](int, const QString& text, int) { status = text; });
        connect(&observer, &GuiRunObserver::runMessage, &gui, [&](const QString& text) { messages << text; });
        // The value itself holds %1, which must arrive literally rather than be filled in a second
        // time.
        observer.ConnectionStatus(0, UserText(user_text::kAnalysing, {"http://a.test/%1.html"}), 0);
        observer.RunMessage(UserText(user_text::kNoScriptbox, {"no such file"}));
        // A plain string made from no pattern, which the translator must leave as it is.
        observer.RunMessage("piece 1");
        QTRY_COMPARE(messages.size(), 2);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(status, QStringLiteral("[ANALYSING http://a.test/%1.html]"));
        QCOMPARE(messages[0], QStringLiteral("[CAN'T START THE SCRIPT SANDBOX (no such file); PAGES ARE ANALYSED "
                                             "WITHOUT THEIR SCRIPTS.]"));
        QCOMPARE(messages[1], QStringLiteral("piece 1"));
    }

    // A worker tells of a recorded picture and goes on at once, its thumbnail free to be overwritten; the
    // window is told on its own thread, with the record and a copy of the thumbnail.
    void PicturesReachTheGuiThreadWithoutHoldingTheWorker()
    {
        QObject gui;
        std::vector<std::pair<std::uint32_t, QRgb>> shown;
        bool onGuiThread = true;
        // The callback records each picture's id and the first pixel of its thumbnail, or 0 when
        // there is none, and notes whether any call came off the GUI thread.
        GuiRunObserver observer(gui,
                                [&](const PictureRecord& picture, const QImage& thumbnail)
                                {
                                    // Stays true only if every call ran on the application's main
                                    // thread.
                                    onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
                                    shown.emplace_back(picture.id, thumbnail.isNull() ? 0 : thumbnail.pixel(0, 0));
                                });
        std::atomic<int> returned{0};
        std::vector<std::thread> workers;
        for (int worker = 0; worker < 50; ++worker)
            workers.emplace_back(
                [&, worker]
                {
                    PictureRecord picture;
                    picture.id = static_cast<std::uint32_t>(worker + 1);
                    // Each worker owns its thumbnail on its own stack; only the observer's copy
                    // may outlive this call.
                    ThumbnailBitmap thumbnail;
                    thumbnail.bitmap.Reset(2, 2);
                    // Every byte of row 0 is set to worker * 4, at most 196, so the first pixel's
                    // four channels are equal whatever their order: worker 3 gives qRgba(12, 12,
                    // 12, 12).
                    std::fill_n(thumbnail.bitmap.Row(0), thumbnail.bitmap.Stride(), std::uint8_t(worker * 4));
                    // Even workers pass a thumbnail and odd ones pass null, so both paths reach
                    // the callback.
                    observer.PictureAdded(picture, worker % 2 == 0 ? &thumbnail : nullptr);
                    thumbnail.bitmap.Reset(1, 1); // the worker's next picture
                    ++returned;
                });
        // The GUI thread runs no event loop here: a worker that waited for it would never return.
        for (std::thread& worker : workers)
            worker.join();
        QCOMPARE(returned.load(), 50);
        // Nothing has been delivered yet, because the reports wait in the GUI thread's queue.
        QVERIFY(shown.empty());
        QTRY_COMPARE(shown.size(), std::size_t{50});
        QVERIFY(onGuiThread);
        // Threads finish in no fixed order, so the results are sorted by id before being matched
        // to worker + 1.
        std::sort(shown.begin(), shown.end());
        for (int worker = 0; worker < 50; ++worker)
        {
            QCOMPARE(shown[static_cast<std::size_t>(worker)].first, static_cast<std::uint32_t>(worker + 1));
            const int grey = worker * 4;
            // A null thumbnail reaches the callback as a null image, which is recorded as 0.
            const QRgb expected = worker % 2 == 0 ? qRgba(grey, grey, grey, grey) : 0;
            QCOMPARE(shown[static_cast<std::size_t>(worker)].second, expected);
        }
    }

    // Runs a monitor on the observer and checks that the view's row count follows BeginRun and
    // EndRun. It also checks that one sample fills the counter fields in their formats and that
    // each counter widget carries its tooltip.
    void MonitorRowsPanelAndTooltips()
    {
        RunCounters counters;
        QObject gui;
        GuiRunObserver observer(gui, [](const PictureRecord&, const QImage&) {});
        LinkStore links(counters);
        // A prompter that shows nothing, answers no and gives no password, so the monitor can
        // never wait on a person.
        class NoPrompter final : public Prompter
        {
        public:
            void ShowMessage(std::string_view) override {}
            bool AskYesNo(std::string_view) override { return false; }
            std::optional<std::string> AskPassword(std::string_view) override { return std::nullopt; }
        } prompter;
        RunMonitor monitor(links, counters, observer, prompter);
        MonitorView view(monitor);
        view.resize(800, 500);
        view.show();

        // Eighty connections ask for more rows than kMaxRows, so the row count is capped.
        view.BeginRun(80);
        QCOMPARE(view.RowCount(), MonitorView::kMaxRows);
        QTreeView* tree = view.Tree();
        const QModelIndex root = tree->model()->index(0, 0);
        QCOMPARE(root.data().toString(), QStringLiteral("Connections"));
        // The Connections root starts expanded, and a double-click on it leaves it expanded.
        QVERIFY(tree->isExpanded(root));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(root).center());
        QVERIFY(tree->isExpanded(root));
        // Connection 3 is shown as row 3 under the root.
        view.SetConnectionStatus(3, QStringLiteral("http://a.test/x.jpg"), 40);
        QCOMPARE(tree->model()->index(3, 0, root).data().toString(), QStringLiteral("http://a.test/x.jpg"));
        view.EndRun();
        QCOMPARE(view.RowCount(), 0);
        // A run with no connections still gets one row.
        view.BeginRun(0);
        QCOMPARE(view.RowCount(), 1);

        RunSample sample;
        sample.figures.pagesQueued = 4;
        sample.figures.picturesDownloaded = 123;
        sample.figures.duplicatePictures = 2;
        // 90,000 seconds is 25 hours; the time field shows 25:00:00, so hours past 24 do not wrap
        // into days.
        sample.elapsed = std::chrono::seconds(90'000);
        sample.totalKilobytes = 1536.256;
        sample.speed = 0.5;
        view.ShowSample(sample);
        QCOMPARE(view.FieldText(1031), QStringLiteral("25:00:00"));
        QCOMPARE(view.FieldText(1019), QStringLiteral("4"));
        QCOMPARE(view.FieldText(1034), QStringLiteral("123"));
        QCOMPARE(view.FieldText(1041), QStringLiteral("2"));
        // Kilobytes and speed are shown with two decimals: 1536.256 becomes 1536.26 and 0.5
        // becomes 0.50.
        QCOMPARE(view.FieldText(1039), QStringLiteral("1536.26"));
        QCOMPARE(view.FieldText(1020), QStringLiteral("0.50"));

        // Widget object names paired with the plain text of their tooltips.
        const std::pair<const char*, const char*> tips[] = {
            {"c1018", "Current connections"},
            {"c1019", "Web pages in queue waiting for download"},
            {"c1020", "Current download speed, in KB/s"},
            {"c1021", "Pictures in queue waiting for download"},
            {"c1022", "Current connections status"},
            {"c1023", "Web pages downloaded"},
            {"c1024", "Web pages that could not be downloaded"},
            {"c1031", "Time"},
            {"c1034", "Pictures downloaded"},
            {"c1035", "Pictures that could not be downloaded"},
            {"c1037", "Pictures filtered out by the task's options"},
            {"c1039", "Downloaded bytes, in KB"},
            {"c1041", "Duplicate pictures, not downloaded"},
        };
        for (const auto& [name, tip] : tips)
        {
            auto* widget = view.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget != nullptr, name);
            // Tooltips may hold rich text, so they are compared after conversion to plain text.
            QCOMPARE(QTextDocumentFragment::fromHtml(widget->toolTip()).toPlainText(), QString::fromLatin1(tip));
        }
        view.EndRun();
    }
};

QTEST_MAIN(RunObserverTest)
#include "run_observer_test.moc"
