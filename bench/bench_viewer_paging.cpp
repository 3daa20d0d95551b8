// Page Down held in the full-screen viewer through 100 pictures of 12 megapixels (4,000 x 3,000 JPEGs, ten
// files shown in turn), with the preview pane and the viewer wired as the main window wires them. Prints:
// how late a 10 ms timer fires on the GUI thread (median, p99, maximum) while the key repeats at 30 a
// second; the time from each key to the first paint of its enlarged thumbnail; and, pressing one key at a
// time, from the key to the first paint of the full picture. Targets: p99 lateness under 50 ms, the
// enlargement within 30 ms, the full picture within 300 ms. Run under a display or
// QT_QPA_PLATFORM=offscreen. The pictures are made in $TMPDIR (or /tmp) and removed at the end.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include "picture/box_filter.h"
#include "picture/thumbnail_bitmap.h"
#include "tests/support/test_pictures.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"
#include "ui/viewer/viewer_source.h"

using namespace fotorake;

namespace
{
constexpr int kFiles = 10;
constexpr int kPictures = 100;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The supplying view reduced to its list: the next picture goes to the preview with its thumbnail.
class PathSource final : public ViewerSource
{
public:
    PathSource(PreviewPane& pane, const std::vector<QString>& paths, const ThumbnailBitmap& thumbnail)
        : pane_(pane), paths_(paths), thumbnail_(thumbnail)
    {
    }
    void ShowNextPicture() override { Show(shown_ + 1); }
    void ShowPreviousPicture() override { Show(shown_ - 1); }
    void ShowFirstPicture() override { Show(0); }
    void ShowLastPicture() override { Show(kFiles - 1); }
    [[nodiscard]] std::optional<PictureRecord> CurrentPicture() const override { return std::nullopt; }
    [[nodiscard]] Place CurrentPlace() const override { return {shown_ % kFiles + 1, kFiles}; }
    void Show(int index)
    {
        shown_ = index;
        pane_.ShowPicture(paths_[static_cast<std::size_t>(index % kFiles)], &thumbnail_);
    }
    [[nodiscard]] int Shown() const { return shown_; }

private:
    PreviewPane& pane_;
    const std::vector<QString>& paths_;
    const ThumbnailBitmap& thumbnail_;
    int shown_ = 0;
};

// The first paint of each picture, as its thumbnail enlargement and as the full picture.
class PaintWatch final : public QObject
{
public:
    PaintWatch(const PreviewPane& pane, const PathSource& source, const QElapsedTimer& clock)
        : pane_(pane), source_(source), clock_(clock), enlarged_(kPictures + 1, -1), full_(kPictures + 1, -1)
    {
    }
    void Reset()
    {
        std::fill(enlarged_.begin(), enlarged_.end(), -1);
        std::fill(full_.begin(), full_.end(), -1);
    }
    [[nodiscard]] qint64 Enlarged(int index) const { return enlarged_[static_cast<std::size_t>(index)]; }
    [[nodiscard]] qint64 Full(int index) const { return full_[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto picture = pane_.FullPicture();
        if (event->type() == QEvent::Paint && picture != nullptr)
        {
            auto& first = picture->Width() == kWidth ? full_ : enlarged_;
            auto& slot = first[static_cast<std::size_t>(std::min(source_.Shown(), kPictures))];
            if (slot < 0)
                slot = clock_.nsecsElapsed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const PreviewPane& pane_;
    const PathSource& source_;
    const QElapsedTimer& clock_;
    std::vector<qint64> enlarged_;
    std::vector<qint64> full_;
};

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

void PrintFigures(const char* name, const std::vector<double>& values)
{
    std::printf("%s: %zu values, median %.1f ms, p99 %.1f ms, max %.1f ms\n", name, values.size(),
                Percentile(values, 0.5), Percentile(values, 0.99), Percentile(values, 1.0));
}

void SendPageDown(QWidget* viewer, bool autoRepeat)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(viewer, &press);
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    const auto folder =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("fotorake-bench-viewer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<QString> paths;
    ThumbnailBitmap thumbnail;
    for (int i = 0; i < kFiles; ++i)
    {
        const TestPicture picture = MakeJpeg(kWidth, kHeight, JpegOptions{.quality = 85 + i});
        const auto file = folder / ("picture" + std::to_string(i) + ".jpg");
        std::ofstream(file, std::ios::binary) << picture.bytes;
        paths.push_back(QString::fromStdString(file.string()));
        if (i == 0)
        {
            BoxResize(picture.expected, 120, 90, thumbnail.bitmap);
            thumbnail.fullWidth = kWidth;
            thumbnail.fullHeight = kHeight;
        }
    }

    QWidget window;
    window.resize(1024, 768);
    PreviewPane pane(&window);
    pane.resize(300, 400);
    window.show();
    FullScreenViewer::Seams seams;
    seams.screenSize = [] { return QSize(1920, 1080); };
    seams.fullSize = [] { return true; };
    FullScreenViewer viewer(std::move(seams), &window);
    pane.AttachViewer(&viewer);
    PathSource source(pane, paths, thumbnail);
    viewer.SetSource(&source);
    source.Show(0);
    viewer.ToggleViewer();
    pane.WaitForJobs();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    PaintWatch watch(pane, source, clock);
    viewer.installEventFilter(&watch);

    // Held: a key every 33 ms, a probe every 10 ms.
    std::vector<double> lateness;
    std::vector<double> singleLateness;
    std::vector<double>* probed = &lateness; // none while the pane's jobs are waited for
    qint64 probeDue = clock.nsecsElapsed() + 10'000'000;
    QTimer keys;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout,
                     [&]
                     {
                         const qint64 now = clock.nsecsElapsed();
                         if (probed != nullptr)
                             probed->push_back(static_cast<double>(std::max<qint64>(0, now - probeDue)) / 1e6);
                         probeDue = now + 10'000'000;
                     });
    probe.start(10);
    std::vector<qint64> keyTimes(kPictures + 1, -1);
    keys.setTimerType(Qt::PreciseTimer);
    QObject::connect(&keys, &QTimer::timeout,
                     [&]
                     {
                         if (source.Shown() >= kPictures)
                         {
                             keys.stop();
                             return;
                         }
                         keyTimes[static_cast<std::size_t>(source.Shown() + 1)] = clock.nsecsElapsed();
                         SendPageDown(&viewer, true);
                     });
    keys.start(33);
    while (keys.isActive() || source.Shown() < kPictures)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probed = nullptr;
    for (int settle = 0; settle < 50; ++settle)
    {
        pane.WaitForJobs();
        QApplication::processEvents();
    }
    std::vector<double> enlargement;
    int fullWhileHeld = 0;
    for (int i = 1; i <= kPictures; ++i)
    {
        if (watch.Enlarged(i) >= 0 && keyTimes[static_cast<std::size_t>(i)] >= 0)
            enlargement.push_back(static_cast<double>(watch.Enlarged(i) - keyTimes[static_cast<std::size_t>(i)]) / 1e6);
        fullWhileHeld += watch.Full(i) >= 0 ? 1 : 0;
    }
    PrintFigures("held, 10 ms timer lateness", lateness);
    PrintFigures("held, key to enlargement painted", enlargement);
    std::printf("held, full pictures painted before the next key: %d of %d\n", fullWhileHeld, kPictures);

    // One key at a time: each picture decoded and painted before the next key.
    source.Show(0);
    pane.WaitForJobs();
    QApplication::processEvents();
    watch.Reset();
    probed = &singleLateness;
    std::vector<double> full;
    std::vector<double> singleEnlargement;
    for (int i = 1; i <= kPictures / 4; ++i)
    {
        const qint64 pressed = clock.nsecsElapsed();
        SendPageDown(&viewer, false);
        while (watch.Full(i) < 0 && clock.nsecsElapsed() - pressed < 5'000'000'000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents); // the probe wakes it
        if (watch.Full(i) >= 0)
            full.push_back(static_cast<double>(watch.Full(i) - pressed) / 1e6);
        if (watch.Enlarged(i) >= 0)
            singleEnlargement.push_back(static_cast<double>(watch.Enlarged(i) - pressed) / 1e6);
    }
    PrintFigures("single keys, 10 ms timer lateness", singleLateness);
    PrintFigures("single keys, key to enlargement painted", singleEnlargement);
    PrintFigures("single keys, key to full picture painted", full);
    probe.stop();
    viewer.removeEventFilter(&watch);
    pane.WaitForJobs();
    std::filesystem::remove_all(folder);
    return 0;
}
