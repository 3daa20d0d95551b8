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

namespace
{
QRgb PaletteRgb(int index)
{
    return 0xFF000000u | TestPaletteColour(index);
}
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
                QCOMPARE(image.pixel(x, y), qRgb(p[2], p[1], p[0]));
            }
        }
    }

    void PlaysTheFramesInTurnAtNoLessThanTheirDelays()
    {
        TempDir dir;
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

        player.Stop();
        const int shown = player.FrameIndex();
        const qsizetype drawn = frames.count();
        QTest::qWait(150);
        QCOMPARE(player.FrameIndex(), shown);
        QCOMPARE(frames.count(), drawn);
        player.Unload();
        QVERIFY(!player.Loaded());
        QCOMPARE(player.GetSize(), QSize());
        QVERIFY(!player.Draw());
    }

    void AStillGifIsDrawnOnceAndOtherFilesAreRefused()
    {
        TempDir dir;
        AnimationPlayer player;
        QSignalSpy frames(&player, &AnimationPlayer::frameChanged);
        QVERIFY(player.LoadFromFile(WriteTestFile(dir, "still.gif", MakeGif(5, 3).bytes)));
        QVERIFY(player.Draw());
        QVERIFY(!player.Running());
        QCOMPARE(frames.count(), 1);
        QCOMPARE(player.Surface().pixel(0, 0), PaletteRgb(TestPaletteIndex(0, 0, 16)));

        QVERIFY(!player.LoadFromFile(WriteTestFile(dir, "photo.png", MakePng(4, 4, 2, 8).bytes)));
        QVERIFY(!player.Loaded());
        QVERIFY(!player.LoadFromFile(QString::fromStdString((dir / "missing.gif").string())));
    }
};

QTEST_MAIN(PicturePlayerTest)
#include "picture_player_test.moc"
