// The picture views over a project of 100,000 pictures, offscreen or under a display; prints each figure
// against its target:
// - the first page after the database is open (≤ 300 ms);
// - the next and the last page at 500 per page: the page with its badges (≤ 50 ms) and all 500 stored
//   thumbnails shown (≤ 1 s);
// - each sort key with the page shown again (≤ 500 ms);
// - memory after 1,000 page flips (< 5 MB more) and per picture of a page;
// - 10,000 live adds from 50 threads with "Auto select new picture" on (≥ 500 per second), with the
//   lateness of a 10 ms timer on the GUI thread meanwhile (p99 < 50 ms);
// - painting a 500-thumbnail page while it scrolls (no frame over 50 ms).
// The files are made in $TMPDIR (or /tmp) and removed at the end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "bench/synthetic_project.h"
#include "model/sort_key.h"
#include "model/sys_options.h"
#include "picture/bgra_bitmap.h"
#include "platform/text_field.h"
#include "ui/frame_services.h"
#include "ui/main_frame.h"
#include "ui/picture_page_model.h"
#include "ui/thumb_view.h"
#include "ui/x_list_ctrl.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kPictures = 100'000;
constexpr int kPerPage = 500;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* what, double value, const char* unit, const char* target)
{
    std::printf("%-58s %10.1f %-4s (target %s)\n", what, value, unit, target);
}

long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the event loop until the condition holds; false after the timeout.
template <typename Condition> bool WaitFor(const Condition& condition, int timeoutMs)
{
    const auto start = Clock::now();
    while (!condition())
    {
        if (MillisecondsSince(start) > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool AllThumbnails(const CThumbView& view)
{
    for (int row = 0; row < view.Model()->Count(); ++row)
    {
        if (!view.Model()->HasThumbnail(row))
            return false;
    }
    return true;
}

// A 10 ms timer on the GUI thread recording how late each tick comes.
class EventLoopProbe
{
public:
    void Start()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        last_ = Clock::now();
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    [[nodiscard]] double Percentile(double fraction)
    {
        if (lateness_.empty())
            return 0;
        std::sort(lateness_.begin(), lateness_.end());
        return lateness_[static_cast<std::size_t>(fraction * static_cast<double>(lateness_.size() - 1))];
    }

private:
    void Tick()
    {
        const auto now = Clock::now();
        lateness_.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(now - last_).count() - 10));
        last_ = now;
    }

    QTimer timer_;
    Clock::time_point last_;
    std::vector<double> lateness_;
};

// Stored thumbnails for the first `count` pictures of the list's order, as a crawl would have left them.
void StoreThumbnails(CPictureBase& pictures, std::size_t first, std::size_t count)
{
    BgraBitmap thumbnail;
    thumbnail.Reset(90, 68);
    for (const _PictureInfo& picture : pictures.PictureList().Slice(first, count))
    {
        thumbnail.Fill(static_cast<std::uint8_t>(picture.id * 7), static_cast<std::uint8_t>(picture.id), 128, 255);
        static_cast<void>(pictures.StoreThumbnail(picture.id, FieldText(picture.savedName), thumbnail));
    }
}

void MeasurePaging(CThumbView& view, CPictureBase& pictures)
{
    StoreThumbnails(pictures, 0, 3 * kPerPage);
    StoreThumbnails(pictures, (kPictures / kPerPage - 1) * kPerPage, kPerPage);
    for (const auto& [name, mode] :
         {std::pair{"next page", CThumbView::kNextPage}, std::pair{"last page", CThumbView::kLastPage}})
    {
        const auto start = Clock::now();
        view.ShowPage(mode);
        const double badges = MillisecondsSince(start);
        const bool loaded = WaitFor([&] { return AllThumbnails(view); }, 10'000);
        const double thumbnails = MillisecondsSince(start);
        std::printf("%s: page %lld of %lld, %d items\n", name, static_cast<long long>(view.CurrentPage()),
                    static_cast<long long>(view.PageCount()), view.Model()->Count());
        Report("  page with its badges", badges, "ms", "<= 50 ms");
        Report(loaded ? "  all 500 stored thumbnails shown" : "  thumbnails (NOT all loaded in 10 s)", thumbnails, "ms",
               "<= 1000 ms");
    }
}

void MeasureSorting(CThumbView& view)
{
    double worst = 0;
    for (int key = 1; key <= 11; ++key)
    {
        for (bool ascending : {false, true})
        {
            const auto start = Clock::now();
            view.Sort(ascending, key);
            const double elapsed = MillisecondsSince(start);
            worst = std::max(worst, elapsed);
            std::printf("  sort key %2d %s: %.1f ms\n", key, ascending ? "ascending " : "descending", elapsed);
        }
    }
    Report("worst sort and re-show", worst, "ms", "<= 500 ms");
}

void MeasureFlips(CThumbView& view)
{
    // Between pages whose thumbnails are stored, each flip waiting for its thumbnails.
    view.Sort(true, kSortDownloaded);
    view.ShowPage(CThumbView::kGoToPage, 2);
    WaitFor([&] { return AllThumbnails(view); }, 5000);
    const long before = ResidentKilobytes();
    for (int flip = 0; flip < 1000; ++flip)
    {
        view.ShowPage(flip % 2 == 0 ? CThumbView::kNextPage : CThumbView::kPreviousPage);
        WaitFor([&] { return AllThumbnails(view); }, 5000);
    }
    const long after = ResidentKilobytes();
    Report("memory growth over 1,000 page flips", static_cast<double>(after - before) / 1024.0, "MB", "< 5 MB");
    std::size_t held = 0;
    for (int row = 0; row < view.Model()->Count(); ++row)
    {
        const QModelIndex index = view.Model()->index(row, 0);
        held += static_cast<std::size_t>(index.data(PicturePageModel::ThumbnailRole).value<QImage>().sizeInBytes()) +
                sizeof(_PictureInfo) + view.Model()->Picture(row).referrer.capacity();
    }
    Report("held per item of the page (thumbnail and record)",
           static_cast<double>(held) / view.Model()->Count() / 1024.0, "KB", "<= 40 KB");
}

void MeasureLiveAdds(CMainFrame& frame, CThumbView& view, CSysOptions& options)
{
    options.autoSelect = 1;
    view.ShowPage(CThumbView::kLastPage);
    constexpr int kThreads = 50;
    constexpr int kEach = 200;
    _PictureInfo model = *frame.ThumbView()->CurrentPicture();
    std::atomic<int> failed = 0;
    EventLoopProbe probe;
    probe.Start();
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kThreads; ++worker)
    {
        workers.emplace_back(
            [&, worker]
            {
                for (int index = 0; index < kEach; ++index)
                {
                    _PictureInfo picture = model;
                    CopyToField(picture.fileName,
                                "live" + std::to_string(worker) + "_" + std::to_string(index) + ".jpg");
                    const _PictureFileRecord record = ToFileRecord(picture);
                    bool added = false;
                    QMetaObject::invokeMethod(
                        &frame, [&] { added = frame.EnterDownloadedPicture(record, nullptr); },
                        Qt::BlockingQueuedConnection);
                    if (!added)
                        ++failed;
                }
            });
    }
    std::atomic<bool> done = false;
    std::thread joiner(
        [&]
        {
            for (std::thread& worker : workers)
                worker.join();
            done = true;
        });
    WaitFor([&] { return done.load(); }, 600'000);
    joiner.join();
    const double seconds = MillisecondsSince(start) / 1000.0;
    probe.Stop();
    std::printf("live adds: %d from %d threads, %d failed, %lld pictures now, page %lld of %lld\n", kThreads * kEach,
                kThreads, failed.load(), static_cast<long long>(view.PictureCount()),
                static_cast<long long>(view.CurrentPage()), static_cast<long long>(view.PageCount()));
    Report("live adds per second", kThreads * kEach / seconds, "/s", ">= 500 /s");
    Report("event loop lateness p99 during the adds", probe.Percentile(0.99), "ms", "< 50 ms");
    Report("event loop lateness maximum", probe.Percentile(1.0), "ms", "-");
}

void MeasureScrolling(CThumbView& view)
{
    view.SetDetail(false);
    view.ShowPage(CThumbView::kFirstPage);
    WaitFor([&] { return AllThumbnails(view); }, 5000);
    QListView& list = *view.List()->IconList();
    QScrollBar& bar = *list.verticalScrollBar();
    double worst = 0;
    for (int value = bar.minimum(); value <= bar.maximum(); value += std::max(1, bar.singleStep() * 3))
    {
        bar.setValue(value);
        const auto start = Clock::now();
        list.viewport()->repaint();
        worst = std::max(worst, MillisecondsSince(start));
    }
    Report("slowest repaint while scrolling a 500-thumbnail page", worst, "ms", "<= 50 ms");
}
} // namespace

int main(int argc, char* argv[])
{
    const char* tmp = std::getenv("TMPDIR");
    const auto folder =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("fotorake-bench-views-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto project = MakeSyntheticProject(folder, kPictures);
    if (project.empty())
    {
        std::fprintf(stderr, "could not make the project\n");
        return 1;
    }
    QApplication application(argc, argv);
    IniSettingsStore settings(folder / "Fotorake.conf");
    SilentPrompter prompter;
    CSysOptions options;
    options.picturesPerPage = kPerPage;
    CPictureBase pictures;
    ProjectSession session(settings, prompter, folder / "Fotorake.prf", &pictures);
    FrameServices services{session, settings, prompter, options, &pictures, DialogSeams::Real(), RealUrlOpener()};
    int status = 1;
    {
        CMainFrame frame(services);
        frame.resize(1200, 800);
        frame.show();
        if (QTest::qWaitForWindowExposed(&frame) && session.OpenProject(project))
        {
            CThumbView& view = *frame.ThumbView();
            const auto start = Clock::now();
            view.SelectTask(0, true);
            QCoreApplication::processEvents();
            std::printf("%zu pictures, %lld per page\n", pictures.PictureList().Size(),
                        static_cast<long long>(view.PerPage()));
            Report("first page after the database is open", MillisecondsSince(start), "ms", "<= 300 ms");
            MeasurePaging(view, pictures);
            MeasureSorting(view);
            MeasureFlips(view);
            MeasureScrolling(view);
            MeasureLiveAdds(frame, view, options);
            status = 0;
        }
        else
            std::fprintf(stderr, "could not open the project\n");
    }
    std::filesystem::remove_all(folder);
    return status;
}
