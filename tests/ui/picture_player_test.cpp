/*
 * Checks AnimationPlayer on files built in memory by the test writers. A written BMP must read
 * back in QImage pixel for pixel. GIF, APNG, animated WebP and AVIF frames must change no sooner
 * than their delays and keep the file's loop count. A damaged later frame must stop play on the
 * last good frame, and still or unplayable files must be drawn once or refused. Timing is measured
 * against frameChanged emissions with QElapsedTimer, and QTRY waits of 5 s bound each test.
 */
#include <cstdlib>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include "picture/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/test_files.h"
#include "ui/viewer/animation_player.h"

using namespace fotorake;

namespace
{
QRgb PaletteRgb(int index)
{
    // Full alpha is ORed in, so the value equals an opaque pixel read from the player's surface.
    return 0xFF000000u | TestPaletteColour(index);
}

BgraBitmap Solid(int width, int height, QRgb colour, int alpha = 255)
{
    BgraBitmap bitmap;
    bitmap.Reset(width, height);
    bitmap.Fill(static_cast<std::uint8_t>(qRed(colour)), static_cast<std::uint8_t>(qGreen(colour)),
                static_cast<std::uint8_t>(qBlue(colour)), static_cast<std::uint8_t>(alpha));
    return bitmap;
}

// Lossy AVIF comes near a colour, not to it.
bool Near(QRgb shown, QRgb expected)
{
    // Each colour channel may differ by up to 8; alpha is not compared.
    return std::abs(qRed(shown) - qRed(expected)) <= 8 && std::abs(qGreen(shown) - qGreen(expected)) <= 8 &&
           std::abs(qBlue(shown) - qBlue(expected)) <= 8;
}

// An animation of three solid frames, each with its own duration, written by each format's own writer.
struct AnimationKind
{
    const char* name;
    int loops; // as written; the AVIF writer writes none, which plays forever
    std::function<std::string(const std::vector<AnimationTestFrame>&, int loops)> write;
};

// All three writers get the same frames; the AVIF writer takes no loop count, which is why 0 is
// listed for it.
const AnimationKind kAnimationKinds[] = {
    {"a.png", 2, [](const auto& frames, int loops) { return MakeApng(8, 6, frames, loops); }},
    {"a.webp", 2, [](const auto& frames, int loops) { return MakeAnimatedWebp(frames, loops); }},
    {"a.avif", 0, [](const auto& frames, int) { return MakeAvifSequence(frames); }},
};
} // namespace

class PicturePlayerTest final : public QObject
{
    Q_OBJECT

private slots:
    void WrittenBitmapReadsBackInQImageWithTheSamePixels()
    {
        TempDir dir;
        const BgraBitmap bitmap = GradientBitmap(9, 4);
        QVERIFY(WriteBmpFile(bitmap, dir / "w.bmp"));
        QImage image(QString::fromStdString((dir / "w.bmp").string()));
        QCOMPARE(image.size(), QSize(9, 4));
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 9; ++x)
            {
                const std::uint8_t* p = bitmap.Pixel(x, y);
                // The bitmap stores BGRA, so p[2] is red and p[0] is blue.
                QCOMPARE(image.pixel(x, y), qRgb(p[2], p[1], p[0]));
            }
        }
    }

    void PlaysTheFramesInTurnAtNoLessThanTheirDelays()
    {
        TempDir dir;
        // With delays 5, 6 and 0, the checks below want at least 50 ms before frame 1 and 110 ms
        // before frame 2 (5 and 5 + 6 in hundredths). The 0-delay frame still waits: 210 - 110 =
        // 100 ms pass before the return to frame 0.
        const QString path = WriteTestFile(
            dir, "a.gif",
            MakeAnimatedGif(6, 4,
                            {{.width = 6, .height = 4, .colourIndex = 1, .delay = 5},
                             {.left = 2, .width = 2, .height = 2, .colourIndex = 2, .delay = 6, .disposal = 2},
                             {.left = 4, .top = 2, .width = 2, .height = 2, .colourIndex = 3, .delay = 0}}));
        AnimationPlayer player;
        QSignalSpy frames(&player, &AnimationPlayer::frameChanged);
        QVERIFY(player.LoadFromFile(path));
        QCOMPARE(player.GetSize(), QSize(6, 4));
        QCOMPARE(player.Surface().pixel(0, 0), PaletteRgb(1));
        QElapsedTimer clock;
        clock.start();
        // Draw shows frame 0 at once, with one frameChanged, and starts play.
        QVERIFY(player.Draw());
        QVERIFY(player.Running());
        QCOMPARE(frames.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(player.FrameIndex(), 1, 5000);
        QVERIFY(clock.elapsed() >= 50);
        QCOMPARE(player.Surface().pixel(2, 0), PaletteRgb(2));
        QTRY_COMPARE_WITH_TIMEOUT(player.FrameIndex(), 2, 5000);
        QVERIFY(clock.elapsed() >= 110);
        // frame 1 went back to the background: the button face, as the pane around the picture
        QCOMPARE(player.Surface().pixel(2, 0), QGuiApplication::palette().color(QPalette::Button).rgb());
        QCOMPARE(player.Surface().pixel(0, 0), PaletteRgb(1));
        QCOMPARE(player.Surface().pixel(5, 3), PaletteRgb(3));
        QTRY_COMPARE_WITH_TIMEOUT(player.FrameIndex(), 0, 5000);
        QVERIFY(clock.elapsed() >= 210);

        // After Stop, 150 ms pass, longer than any delay here, with neither the index nor the
        // signal count changing.
        player.Stop();
        const int shown = player.FrameIndex();
        const qsizetype drawn = frames.count();
        QTest::qWait(150);
        QCOMPARE(player.FrameIndex(), shown);
        QCOMPARE(frames.count(), drawn);
        // Once unloaded, the player has no size and Draw refuses.
        player.Unload();
        QVERIFY(!player.Loaded());
        QCOMPARE(player.GetSize(), QSize());
        QVERIFY(!player.Draw());
    }

    // Each frame shows its own colour for no less than its own duration, the file's loop count is kept
    // (resting on the last frame), and the canvas's transparent parts show the button face.
    void PlaysEveryAnimatedKindWithItsOwnDelaysAndLoops()
    {
        const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 60, 220)};
        const int durations[] = {60, 120, 40};
        std::vector<AnimationTestFrame> frames;
        for (int i = 0; i < 3; ++i)
            frames.push_back({.pixels = Solid(8, 6, colours[i]), .durationMs = durations[i]});
        // Frame 0 is cleared to transparent and its right half (x 4 to 7) painted red, so pixel
        // (6, 3) samples the colour and (1, 3) the bare canvas.
        frames[0].pixels.Fill(0, 0, 0, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 4; x < 8; ++x)
                PutBgra(frames[0].pixels.Pixel(x, y), qRed(colours[0]), qGreen(colours[0]), qBlue(colours[0]));
        const QRgb face = QGuiApplication::palette().color(QPalette::Button).rgb();

        for (const AnimationKind& kind : kAnimationKinds)
        {
            TempDir dir;
            AnimationPlayer player;
            QVERIFY2(player.LoadFromFile(WriteTestFile(dir, kind.name, kind.write(frames, kind.loops))), kind.name);
            QCOMPARE(player.GetSize(), QSize(8, 6));
            QCOMPARE(player.FrameCount(), 3);
            QCOMPARE(player.LoopCount(), kind.loops);
            QVERIFY2(Near(player.Surface().pixel(6, 3), colours[0]), kind.name);
            QVERIFY2(Near(player.Surface().pixel(1, 3), face), kind.name);

            // Every frame change, with when it came and the colour it showed.
            std::vector<std::pair<qint64, QRgb>> shown;
            QElapsedTimer clock;
            connect(&player, &AnimationPlayer::frameChanged, this,
                    [&] { shown.emplace_back(clock.elapsed(), player.Surface().pixel(6, 3)); });
            clock.start();
            QVERIFY(player.Draw());
            QVERIFY(player.Running());
            // Two plays: the first frame drawn, then five changes.
            QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 6, 5000);
            qint64 due = 0;
            for (std::size_t i = 1; i < 6; ++i)
            {
                // A late frame shortens the next wait, so each change is held against the timeline.
                due += durations[(i - 1) % 3];
                const qint64 at = shown[i].first - shown[0].first;
                QVERIFY2(at >= due - 1, qPrintable(QStringLiteral("%1: change %2 at %3 ms, due at %4 ms")
                                                       .arg(QLatin1String(kind.name))
                                                       .arg(i)
                                                       .arg(at)
                                                       .arg(due)));
                // Change i shows frame i % 3: 1, 2, 0, 1, 2.
                QVERIFY2(Near(shown[i].second, colours[i % 3]), kind.name);
            }
            // With two loops, play ends after six frames drawn and rests on frame 2; with no loop
            // count it is still running after eight.
            if (kind.loops > 0)
            {
                QTRY_VERIFY_WITH_TIMEOUT(!player.Running(), 5000);
                QCOMPARE(shown.size(), std::size_t{6});
                QCOMPARE(player.FrameIndex(), 2);
            }
            else
            {
                QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 8, 5000);
                QVERIFY(player.Running());
            }
            QVERIFY(!player.Failed());
        }
    }

    // The GIF player has always played round: a loop block asking for one play changes nothing.
    void AGifPlaysRoundWhateverItsLoopBlockSays()
    {
        std::string gif =
            MakeAnimatedGif(4, 4, {{.width = 4, .height = 4, .delay = 2}, {.width = 2, .height = 2, .delay = 2}});
        // After the header and the 16-colour global table.
        gif.insert(13 + 16 * 3, std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x01\x00\x00", 19));
        AnimationPlayer player;
        QVERIFY(player.Load(QByteArray::fromStdString(gif)));
        // LoopCount stays 0 despite the block. Six or more changes of the two-frame animation mean
        // it has wrapped past a second play and is still running.
        QCOMPARE(player.LoopCount(), 0);
        QSignalSpy frames(&player, &AnimationPlayer::frameChanged);
        QVERIFY(player.Draw());
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 6, 5000);
        QVERIFY(player.Running());
    }

    void AnAnimationWhoseLaterFrameIsDamagedRestsOnTheLastGoodFrame()
    {
        std::vector<AnimationTestFrame> frames;
        frames.push_back({.pixels = Solid(8, 6, qRgb(220, 30, 30)), .durationMs = 30});
        frames.push_back({.pixels = Solid(8, 6, qRgb(30, 200, 40)), .durationMs = 30});
        std::string apng = MakeApng(8, 6, frames, 0);
        // The second frame's data (the last fdAT) turned to noise.
        const std::size_t fdat = apng.rfind("fdAT");
        QVERIFY(fdat != std::string::npos);
        for (std::size_t i = fdat + 8; i < fdat + 20 && i < apng.size(); ++i)
            apng[i] = static_cast<char>(0xA5);
        TempDir dir;
        AnimationPlayer player;
        QVERIFY(player.LoadFromFile(WriteTestFile(dir, "broken.png", apng)));
        QVERIFY(player.Draw());
        // The failure shows once the second frame is due. Play stops on frame 0, which keeps its
        // red pixels.
        QTRY_VERIFY_WITH_TIMEOUT(player.Failed(), 5000);
        QVERIFY(!player.Running());
        QCOMPARE(player.FrameIndex(), 0);
        QVERIFY(Near(player.Surface().pixel(1, 1), qRgb(220, 30, 30)));
    }

    void AStillGifIsDrawnOnceAndFilesThatDoNotPlayAreRefused()
    {
        TempDir dir;
        AnimationPlayer player;
        QSignalSpy frames(&player, &AnimationPlayer::frameChanged);
        QVERIFY(player.LoadFromFile(WriteTestFile(dir, "still.gif", MakeGif(5, 3).bytes)));
        QVERIFY(player.Draw());
        QVERIFY(!player.Running());
        QCOMPARE(frames.count(), 1);
        QCOMPARE(player.Surface().pixel(0, 0), PaletteRgb(TestPaletteIndex(0, 0, 16)));

        // A JPEG, a WebP cut to 30 bytes and a missing file are all refused; after the refused
        // JPEG nothing stays loaded.
        QVERIFY(!player.LoadFromFile(WriteTestFile(dir, "photo.jpg", MakeJpeg(4, 4).bytes)));
        QVERIFY(!player.Loaded());
        QVERIFY(!player.LoadFromFile(WriteTestFile(dir, "cut.webp", MakeWebp(16, 16).bytes.substr(0, 30))));
        QVERIFY(!player.LoadFromFile(QString::fromStdString((dir / "missing.gif").string())));
    }
};

QTEST_MAIN(PicturePlayerTest)
#include "picture_player_test.moc"
