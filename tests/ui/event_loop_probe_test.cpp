#include <thread>

#include <QTest>
#include <QTimer>

#include "tests/support/event_loop_probe.h"

using namespace fotorake;

using namespace std::chrono_literals;

// The probe that the desktop program's benchmarks read the event loop's lateness with.
class EventLoopProbeTest final : public QObject
{
    Q_OBJECT

private slots:
    void ABlockedLoopShowsAsOneLateFiring()
    {
        EventLoopProbe probe;
        probe.Start();
        QTimer::singleShot(50, [] { std::this_thread::sleep_for(300ms); });
        QTest::qWait(600);
        probe.Stop();
        QVERIFY(probe.Samples() > 10);
        QVERIFY2(probe.Maximum() >= 250ms, qPrintable(QString::number(probe.Maximum().count())));
        // One firing in many was held up: the median stays well below it.
        QVERIFY(probe.Percentile(0.5) < probe.Maximum());
        QCOMPARE(probe.Percentile(1.0), probe.Maximum());
    }

    void ExcludedFiringsAreNotCounted()
    {
        EventLoopProbe probe;
        bool excluded = true;
        probe.SetExcluded([&excluded] { return excluded; });
        probe.Start();
        QTimer::singleShot(50, [] { std::this_thread::sleep_for(200ms); });
        QTest::qWait(400);
        QCOMPARE(probe.Samples(), std::size_t{0});
        QCOMPARE(probe.Maximum(), 0us);
        excluded = false;
        QTRY_VERIFY(probe.Samples() > 0);
        probe.Stop();
    }
};

QTEST_MAIN(EventLoopProbeTest)
#include "event_loop_probe_test.moc"
