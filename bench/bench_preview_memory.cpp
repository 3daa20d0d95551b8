// The preview pane's memory over 1,000 pictures: ten 2,000 x 1,500 pictures shown in turn, each decoded and
// fitted to a 300 x 400 pane, with a thumbnail for the first view. Prints the resident size at the start,
// after the first round and at the end. Target: the end within 60 MB of the start. Run under a display or
// QT_QPA_PLATFORM=offscreen. The pictures are made in $TMPDIR (or /tmp) and removed at the end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <QApplication>

#include "picture/box_filter.h"
#include "picture/thumbnail_bitmap.h"
#include "tests/support/test_pictures.h"
#include "ui/viewer/preview_pane.h"

using namespace fotorake;

namespace
{
constexpr int kPictures = 10;
constexpr int kShows = 1000;

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    const auto folder =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("fotorake-bench-preview-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<QString> paths;
    ThumbnailBitmap thumbnail;
    for (int i = 0; i < kPictures; ++i)
    {
        const TestPicture picture = MakePng(2000 + i, 1500, 2, 8);
        const auto file = folder / ("picture" + std::to_string(i) + ".png");
        std::ofstream(file, std::ios::binary) << picture.bytes;
        paths.push_back(QString::fromStdString(file.string()));
        if (i == 0)
        {
            BoxResize(picture.expected, 120, 90, thumbnail.bitmap);
            thumbnail.fullWidth = 2000;
            thumbnail.fullHeight = 1500;
        }
    }

    PreviewPane pane;
    pane.resize(300, 400);
    const double start = ResidentMegabytes();
    double afterRound = 0;
    for (int shown = 0; shown < kShows; ++shown)
    {
        pane.ShowPicture(paths[static_cast<std::size_t>(shown % kPictures)], &thumbnail);
        pane.WaitForJobs();
        QApplication::processEvents();
        if (shown == kPictures - 1)
            afterRound = ResidentMegabytes();
    }
    const double end = ResidentMegabytes();
    std::printf("resident: start %.1f MB, after %d pictures %.1f MB, after %d %.1f MB (%+.1f MB)\n", start, kPictures,
                afterRound, kShows, end, end - start);
    std::filesystem::remove_all(folder);
    return 0;
}
