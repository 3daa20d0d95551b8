// Animations of 200 frames (320 x 240, each 50 ms) played by the desktop program's player, one of each
// kind it plays from our own writers (GIF, animated WebP, APNG, AVIF sequence): how far each frame comes from its time
// on the file's timeline (k x 50 ms; median, p99, maximum), and the processor time the playing takes, as a share of one
// core. Run under a display or QT_QPA_PLATFORM=offscreen. Targets: every frame within 10 ms of its time, under 5 % of
// one core.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "tests/support/test_pictures.h"
#include "ui/viewer/animation_player.h"

using namespace fotorake;

namespace
{
constexpr int kFrames = 200;
constexpr int kDelayHundredths = 5;

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The frames drawn as the GIF's are: every other one the whole screen, the others a corner.
std::string MakeGifAnimation()
{
    std::vector<GifTestFrame> frames;
    for (int i = 0; i < kFrames; ++i)
    {
        if (i % 2 == 0)
            frames.push_back({.width = 320, .height = 240, .colourIndex = i % 16, .delay = kDelayHundredths});
        else
            frames.push_back({.left = 40,
                              .top = 30,
                              .width = 160,
                              .height = 120,
                              .colourIndex = (i + 5) % 16,
                              .delay = kDelayHundredths,
                              .disposal = 2});
    }
    return MakeAnimatedGif(320, 240, frames);
}

std::vector<AnimationTestFrame> WholeFrames(int count)
{
    std::vector<AnimationTestFrame> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const std::uint32_t colour = TestPaletteColour(i % 16);
        BgraBitmap& pixels = frames[static_cast<std::size_t>(i)].pixels;
        pixels.Reset(320, 240);
        pixels.Fill(static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                    static_cast<std::uint8_t>(colour), 255);
        frames[static_cast<std::size_t>(i)].durationMs = kDelayHundredths * 10;
    }
    return frames;
}

// Plays the animation until kFrames frames have followed the first; false when it does not load.
bool Measure(QApplication& application, const char* kind, const std::string& bytes)
{
    AnimationPlayer player;
    if (!player.Load(QByteArray::fromStdString(bytes)))
    {
        std::fprintf(stderr, "%s: the animation did not load\n", kind);
        return false;
    }
    std::vector<double> deviationsMs;
    QElapsedTimer clock;
    int shown = 0;
    QObject::connect(&player, &AnimationPlayer::frameChanged,
                     [&]
                     {
                         const double dueMs = shown * kDelayHundredths * 10.0;
                         if (shown > 0)
                             deviationsMs.push_back(std::abs(static_cast<double>(clock.nsecsElapsed()) / 1e6 - dueMs));
                         if (++shown > kFrames)
                             application.quit();
                     });
    const double processorBefore = ProcessorSeconds();
    clock.start();
    player.Draw();
    application.exec();
    const double wallSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double processorShare = (ProcessorSeconds() - processorBefore) / wallSeconds * 100;

    std::sort(deviationsMs.begin(), deviationsMs.end());
    const auto at = [&](double quantile)
    { return deviationsMs[static_cast<std::size_t>(quantile * static_cast<double>(deviationsMs.size() - 1))]; };
    std::printf("%-5s frames %zu, off their time: median %.2f ms, p99 %.2f ms, max %.2f ms; processor %.2f %% of "
                "one core over %.1f s\n",
                kind, deviationsMs.size(), at(0.5), at(0.99), deviationsMs.back(), processorShare, wallSeconds);
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const std::vector<AnimationTestFrame> frames = WholeFrames(kFrames);
    const bool played = Measure(application, "GIF", MakeGifAnimation()) &&
                        Measure(application, "WebP", MakeAnimatedWebp(frames, 0)) &&
                        Measure(application, "APNG", MakeApng(320, 240, frames, 0)) &&
                        Measure(application, "AVIF", MakeAvifSequence(frames));
    return played ? 0 : 1;
}
