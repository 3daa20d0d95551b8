// The picture views over a project of 100,000 pictures, offscreen or under a display; prints each figure
// against its target:
// - the first page after the database is open (≤ 300 ms);
// - the next and the last page at 500 per page: the page with its badges (≤ 50 ms) and all 500 stored
//   thumbnails shown (≤ 1 s);
// - each sort key with the page shown again (≤ 500 ms);
// - memory after 1,000 page flips (< 5 MB more) and per picture of a page;
// - 10,000 live adds from 50 threads with "Auto select new picture" on (≥ 500 per second), with the
//   event loop's lateness meanwhile (p99 < 50 ms);
// - a 500-thumbnail page scrolled step by step: each frame's time (none over 50 ms) and the event loop's
//   lateness.
// With "--scroll" only the first page and the scrolling are measured. Under a display, for real frames:
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb build/bench/bench_picture_views
// The files are made in $TMPDIR (or /tmp) and removed at the end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "bench/synthetic_project.h"
#include "model/system_options.h"
#include "picture/bgra_bitmap.h"
#include "platform/text_field.h"
#include "tests/support/event_loop_probe.h"
#include "ui/main/frame_services.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/pictures_view.h"

using namespace fotorake;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kPictures = 100'000;
constexpr int kPerPage = 500;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Milliseconds(std::chrono::microseconds duration)
{
    return static_cast<double>(duration.count()) / 1000.0;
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

bool AllThumbnails(const PicturesView& view)
{
    for (int row = 0; row < view.Model()->Count(); ++row)
    {
        if (!view.Model()->HasThumbnail(row))
            return false;
    }
    return true;
}

// Stored thumbnails for the first `count` pictures of the list's order, as a crawl would have left them.
void StoreThumbnails(PictureLibrary& pictures, std::size_t first, std::size_t count)
{
    BgraBitmap thumbnail;
    thumbnail.Reset(90, 68);
    for (const PictureRecord& picture : pictures.PictureList().Slice(first, count))
    {
        thumbnail.Fill(static_cast<std::uint8_t>(picture.id * 7), static_cast<std::uint8_t>(picture.id), 128, 255);
        static_cast<void>(pictures.StoreThumbnail(picture.id, FieldText(picture.savedName), thumbnail));
    }
}

void MeasurePaging(PicturesView& view, PictureLibrary& pictures)
{
    StoreThumbnails(pictures, 0, 3 * kPerPage);
    StoreThumbnails(pictures, (kPictures / kPerPage - 1) * kPerPage, kPerPage);
    for (const auto& [name, mode] :
         {std::pair{"next page", PicturesView::kNextPage}, std::pair{"last page", PicturesView::kLastPage}})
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

void MeasureSorting(PicturesView& view)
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

void MeasureFlips(PicturesView& view, PictureLibrary& pictures)
{
    // Between pages whose thumbnails are stored (in the order the sorts left), each flip waiting for them.
    StoreThumbnails(pictures, kPerPage, 2 * kPerPage);
    view.ShowPage(PicturesView::kGoToPage, 2);
    WaitFor([&] { return AllThumbnails(view); }, 5000);
    const long before = ResidentKilobytes();
    for (int flip = 0; flip < 1000; ++flip)
    {
        view.ShowPage(flip % 2 == 0 ? PicturesView::kNextPage : PicturesView::kPreviousPage);
        WaitFor([&] { return AllThumbnails(view); }, 5000);
    }
    const long after = ResidentKilobytes();
    Report("memory growth over 1,000 page flips", static_cast<double>(after - before) / 1024.0, "MB", "< 5 MB");
    std::size_t held = 0;
    for (int row = 0; row < view.Model()->Count(); ++row)
    {
        const QModelIndex index = view.Model()->index(row, 0);
        held += static_cast<std::size_t>(index.data(PicturePageModel::ThumbnailRole).value<QImage>().sizeInBytes()) +
                sizeof(PictureRecord) + view.Model()->Picture(row).referrer.capacity();
    }
    Report("held per item of the page (thumbnail and record)",
           static_cast<double>(held) / view.Model()->Count() / 1024.0, "KB", "<= 40 KB");
}

void MeasureLiveAdds(MainWindow& frame, PicturesView& view, SystemOptions& options, PictureLibrary& pictures)
{
    options.autoSelect = 1;
    view.ShowPage(PicturesView::kLastPage);
    constexpr int kThreads = 50;
    constexpr int kEach = 200;
    PictureRecord model = *frame.PicturesTab()->CurrentPicture();
    std::atomic<int> failed = 0;
    const std::int64_t shownBefore = view.PictureCount();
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
                    PictureRecord picture = model;
                    CopyToField(picture.fileName,
                                "live" + std::to_string(worker) + "_" + std::to_string(index) + ".jpg");
                    // As a run delivers it: recorded on the worker, then shown on the GUI thread.
                    const auto added = pictures.AddPicture(ToFileRecord(picture), nullptr);
                    if (!added)
                    {
                        ++failed;
                        continue;
                    }
                    QMetaObject::invokeMethod(
                        &frame, [&frame, shown = *added] { frame.ShowRecordedPicture(shown, QImage()); },
                        Qt::QueuedConnection);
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
    // Until the window has shown every picture the workers recorded.
    WaitFor([&] { return view.PictureCount() >= shownBefore + kThreads * kEach - failed.load(); }, 600'000);
    const double seconds = MillisecondsSince(start) / 1000.0;
    probe.Stop();
    std::printf("live adds: %d from %d threads, %d failed, %lld pictures now, page %lld of %lld\n", kThreads * kEach,
                kThreads, failed.load(), static_cast<long long>(view.PictureCount()),
                static_cast<long long>(view.CurrentPage()), static_cast<long long>(view.PageCount()));
    Report("live adds per second", kThreads * kEach / seconds, "/s", ">= 500 /s");
    Report("event loop lateness p99 during the adds", Milliseconds(probe.Percentile(0.99)), "ms", "< 50 ms");
    Report("event loop lateness maximum", Milliseconds(probe.Maximum()), "ms", "-");
}

// Scrolls the first page, its 500 stored thumbnails shown, a row at a time (an arrow key's step) from top
// to bottom and back. A frame is the scroll with its repaint on screen; between frames the event loop
// runs as long as a 60 Hz display leaves it, with the probe watching.
void MeasureScrolling(PicturesView& view, PictureLibrary& pictures)
{
    view.SetDetail(false);
    StoreThumbnails(pictures, 0, kPerPage);
    view.ShowPage(PicturesView::kFirstPage);
    const bool loaded = WaitFor([&] { return AllThumbnails(view); }, 10'000);
    QListView& list = *view.List()->IconList();
    QScrollBar& bar = *list.verticalScrollBar();
    const int step = std::max(1, bar.singleStep());
    std::vector<int> values;
    for (int value = bar.minimum(); value <= bar.maximum(); value += step)
        values.push_back(value);
    values.insert(values.end(), values.rbegin(), values.rend());

    std::vector<double> frames;
    EventLoopProbe probe;
    probe.Start();
    for (int value : values)
    {
        const auto start = Clock::now();
        bar.setValue(value);
        list.viewport()->repaint();
        frames.push_back(MillisecondsSince(start));
        const auto frameEnd = Clock::now();
        WaitFor([&] { return MillisecondsSince(frameEnd) >= 16; }, 100);
    }
    probe.Stop();
    std::sort(frames.begin(), frames.end());
    std::printf("scrolling: %d items %s, %zu frames of %d px over %d px, viewport %dx%d\n", view.Model()->Count(),
                loaded ? "with their thumbnails" : "(NOT all thumbnails loaded)", frames.size(), step,
                bar.maximum() - bar.minimum(), list.viewport()->width(), list.viewport()->height());
    Report("  slowest frame", frames.back(), "ms", "<= 50 ms");
    Report("  frame p99", frames[(frames.size() * 99 + 99) / 100 - 1], "ms", "-");
    Report("  frame median", frames[frames.size() / 2], "ms", "-");
    Report("  event loop lateness p99 while scrolling", Milliseconds(probe.Percentile(0.99)), "ms", "< 50 ms");
    Report("  event loop lateness maximum while scrolling", Milliseconds(probe.Maximum()), "ms", "-");
}
} // namespace

int main(int argc, char* argv[])
{
    const bool scrollOnly = argc > 1 && std::string_view(argv[1]) == "--scroll";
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
    SystemOptions options;
    options.picturesPerPage = kPerPage;
    PictureLibrary pictures;
    ProjectSession session(settings, prompter, folder / "Fotorake.prf", &pictures);
    FrameServices services{
        session, settings, prompter, options, &pictures, DialogSeams::Real(), RealUrlOpener(prompter)};
    int status = 1;
    {
        MainWindow frame(services);
        frame.resize(1200, 800);
        frame.show();
        if (QTest::qWaitForWindowExposed(&frame) && session.OpenProject(project))
        {
            PicturesView& view = *frame.PicturesTab();
            const auto start = Clock::now();
            view.SelectTask(0, true);
            QCoreApplication::processEvents();
            std::printf("%zu pictures, %lld per page\n", pictures.PictureList().Size(),
                        static_cast<long long>(view.PerPage()));
            Report("first page after the database is open", MillisecondsSince(start), "ms", "<= 300 ms");
            if (!scrollOnly)
            {
                MeasurePaging(view, pictures);
                MeasureSorting(view);
                MeasureFlips(view, pictures);
            }
            MeasureScrolling(view, pictures);
            if (!scrollOnly)
                MeasureLiveAdds(frame, view, options, pictures);
            status = 0;
        }
        else
            std::fprintf(stderr, "could not open the project\n");
    }
    std::filesystem::remove_all(folder);
    return status;
}
