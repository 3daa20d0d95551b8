/*
 * Tests for the preview pane and the full-screen viewer: the fitting rule, an enlarged thumbnail
 * shown while the real picture decodes, newer requests replacing older ones, choosing between the
 * animation player and still decoding, decoding AVIF, SVG, WebP and APNG, damaged files and the
 * double-click hand-off. Still pictures decode in background jobs whose results arrive by queued
 * signal. For that reason the tests call Settle before they check a decoded result. An animation
 * goes to the player at once, so those checks follow ShowPicture directly. Small helpers compare
 * bitmaps, compare pixels within a tolerance and detect whether a widget paints more than its
 * background.
 */
#include <cstdlib>
#include <utility>
#include <vector>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "picture/box_filter.h"
#include "picture/thumbnail_bitmap.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/test_files.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_fit.h"
#include "ui/viewer/preview_pane.h"

using namespace fotorake;

namespace
{
QSize SizeOf(const BgraBitmap* bitmap)
{
    // A null bitmap gives an empty QSize, which compares unequal to any real size.
    return bitmap != nullptr ? QSize(bitmap->Width(), bitmap->Height()) : QSize();
}

bool Shows(const PreviewPane& pane, const BgraBitmap& expected)
{
    const BgraBitmap* shown = pane.PreviewPicture();
    // Compares the whole bitmap, so a size and pixel match is required.
    return shown != nullptr && *shown == expected;
}

bool Near(QRgb shown, QRgb expected)
{
    // Up to 8 levels of difference per channel absorbs lossy decoding; alpha is not compared.
    return std::abs(qRed(shown) - qRed(expected)) <= 8 && std::abs(qGreen(shown) - qGreen(expected)) <= 8 &&
           std::abs(qBlue(shown) - qBlue(expected)) <= 8;
}

// The pixel's colour; black when there is no bitmap, or the point lies outside it.
QRgb PixelOf(const BgraBitmap* bitmap, int x, int y)
{
    if (bitmap == nullptr || x >= bitmap->Width() || y >= bitmap->Height())
        return qRgb(0, 0, 0);
    const std::uint8_t* pixel = bitmap->Pixel(x, y);
    // Bitmap bytes are in BGRA order, so red sits at index 2 and blue at index 0.
    return qRgb(pixel[2], pixel[1], pixel[0]);
}

// 40 x 20: red on the left, blue on the right, a transparent strip between them.
const char kTestSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                        "<rect x='0' y='0' width='16' height='20' fill='#dc1e1e'/>"
                        "<rect x='24' y='0' width='16' height='20' fill='#1e3cdc'/></svg>";

// Two 12 x 8 frames that differ, as the second gradient is made with the flag set.
std::vector<AnimationTestFrame> TwoFrames()
{
    std::vector<AnimationTestFrame> frames(2);
    frames[0].pixels = GradientBitmap(12, 8);
    frames[1].pixels = GradientBitmap(12, 8, true);
    return frames;
}

// Whether the widget paints anything but its dark background: a picture or words.
bool ShowsMoreThanItsBackground(QWidget& widget)
{
    // Any single pixel unlike the palette's Dark colour counts.
    const QImage screen = widget.grab().toImage();
    const QRgb background = widget.palette().color(QPalette::Dark).rgb();
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) != background)
                return true;
    return false;
}

// The pane's results arrive by queued signal once the job is done.
void Settle(PreviewPane& pane)
{
    // Waiting for the jobs is not enough on its own: processEvents delivers their queued results.
    pane.WaitForJobs();
    QApplication::processEvents();
}
} // namespace

class PreviewBarTest final : public QObject
{
    Q_OBJECT

private slots:
    // Fits by the smaller ratio and never scales up. For example, 1600 x 1200 in 200 x 300 uses
    // 200 / 1600 = 0.125 and gives 200 x 150, and 300 x 3000 uses 300 / 3000 = 0.1 and gives 30 x
    // 300. A zero-width area gives 160 x 120, and each side is kept at least 1 pixel.
    void FittingRuleShrinksKeepingProportionsAndNeverEnlarges()
    {
        struct Case
        {
            int width, height, areaWidth, areaHeight;
            PictureSize fitted;
        };
        const Case cases[] = {{1600, 1200, 200, 300, {200, 150}}, {100, 50, 200, 300, {100, 50}},
                              {300, 3000, 200, 300, {30, 300}},   {5000, 2, 100, 100, {100, 1}},
                              {1600, 1200, 0, 300, {160, 120}},   {5, 5, 0, 0, {1, 1}}};
        for (const Case& c : cases)
            QCOMPARE(PaneFitSize(c.width, c.height, c.areaWidth, c.areaHeight), c.fitted);
    }

    void ShowsTheThumbnailEnlargedFirstThenThePicture()
    {
        TempDir dir;
        const TestPicture picture = MakePng(1600, 1200, 2, 8);
        const QString path = WriteTestFile(dir, "big.png", picture.bytes);
        PreviewPane pane;
        pane.resize(200, 300);
        ThumbnailBitmap thumbnail;
        // The thumbnail is 80 x 60 and records the full 1600 x 1200 size, so the pane can fit it
        // as if it were the full picture.
        BoxResize(picture.expected, 80, 60, thumbnail.bitmap);
        thumbnail.fullWidth = 1600;
        thumbnail.fullHeight = 1200;

        pane.ShowPicture(path, &thumbnail);
        QVERIFY(pane.StillShown());
        BgraBitmap enlarged;
        BoxResize(thumbnail.bitmap, 200, 150, enlarged);
        // Before decoding finishes, the thumbnail is stretched to 200 x 150, the full picture's
        // fitted size.
        QVERIFY(Shows(pane, enlarged));

        Settle(pane);
        QCOMPARE(SizeOf(pane.FullPicture().get()), QSize(1600, 1200));
        BgraBitmap fitted;
        // After decoding, the preview is the full picture box-resized to the same 200 x 150.
        BoxResize(picture.expected, 200, 150, fitted);
        QVERIFY(Shows(pane, fitted));

        // A smaller pane gets the picture scaled again, once the resizing rests.
        pane.show();
        pane.resize(160, 120);
        // The rescale waits until resizing settles, so this polls for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(SizeOf(pane.PreviewPicture()), QSize(160, 120), 5000);
    }

    void ANewerPictureDropsTheOlderResult()
    {
        TempDir dir;
        const QString big = WriteTestFile(dir, "big.png", MakePng(1200, 900, 2, 8).bytes);
        const QString small = WriteTestFile(dir, "small.png", MakePng(30, 20, 2, 8).bytes);
        PreviewPane pane;
        pane.resize(200, 300);
        QSignalSpy shown(&pane, &PreviewPane::shownPictureChanged);
        // Two requests in a row: only the second one's result is kept, although the shown-picture
        // signal fires for both.
        pane.ShowPicture(big, nullptr);
        pane.ShowPicture(small, nullptr);
        Settle(pane);
        QCOMPARE(SizeOf(pane.FullPicture().get()), QSize(30, 20));
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(30, 20));
        QCOMPARE(shown.count(), 2);
        QCOMPARE(shown.last().at(0).toString(), small);

        // An empty path clears the pane and signals an empty string.
        pane.ShowPicture({}, nullptr);
        Settle(pane);
        QVERIFY(!pane.HasPicture());
        QVERIFY(!pane.StillShown());
        QCOMPARE(shown.last().at(0).toString(), QString());
    }

    void OnlyALowerCaseGifGoesToThePlayer()
    {
        TempDir dir;
        const std::string gif = MakeAnimatedGif(4, 4, {{.width = 4, .height = 4}, {.width = 2, .height = 2}});
        PreviewPane pane;
        pane.resize(200, 300);
        pane.ShowPicture(WriteTestFile(dir, "anim.gif", gif), nullptr);
        // A lower-case ".gif" goes to the player at once, so no Settle is needed.
        QVERIFY(pane.AnimationShown());
        QVERIFY(pane.Player().Running());
        QVERIFY(!pane.StillShown());

        // The same bytes under ".GIF" decode as a still, which is the first 4 x 4 frame.
        pane.ShowPicture(WriteTestFile(dir, "photo.GIF", gif), nullptr);
        QVERIFY(!pane.AnimationShown());
        QVERIFY(!pane.Player().Loaded());
        Settle(pane);
        QVERIFY(pane.StillShown());
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(4, 4));

        // A ".gif" that is no GIF is tried as a still picture; one nothing can read leaves the pane empty.
        pane.ShowPicture(WriteTestFile(dir, "png.gif", MakePng(6, 5, 2, 8).bytes), nullptr);
        Settle(pane);
        QVERIFY(!pane.AnimationShown());
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(6, 5));
        pane.ShowPicture(WriteTestFile(dir, "junk.jpg", "not a picture"), nullptr);
        Settle(pane);
        QVERIFY(!pane.StillShown());
        // An unreadable file leaves no still shown, yet HasPicture stays true.
        QVERIFY(pane.HasPicture());
    }

    void ShowsTodaysStillKindsThroughTheDecoderWithTheirPixels()
    {
        TempDir dir;
        PreviewPane pane;
        pane.resize(200, 300);
        const TestPicture avif = MakeAvif(30, 20);
        pane.ShowPicture(WriteTestFile(dir, "photo.avif", avif.bytes), nullptr);
        Settle(pane);
        QVERIFY(!pane.AnimationShown());
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(30, 20));
        for (const QPoint at : {QPoint(0, 0), QPoint(29, 0), QPoint(15, 10), QPoint(29, 19)})
            QVERIFY(Near(PixelOf(pane.PreviewPicture(), at.x(), at.y()), PixelOf(&avif.expected, at.x(), at.y())));

        pane.ShowPicture(WriteTestFile(dir, "logo.svg", kTestSvg), nullptr);
        Settle(pane);
        // The SVG is drawn at its declared 40 x 20 size, red at x 5 and blue at x 35.
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(40, 20));
        QVERIFY(Near(PixelOf(pane.PreviewPicture(), 5, 10), qRgb(0xdc, 0x1e, 0x1e)));
        QVERIFY(Near(PixelOf(pane.PreviewPicture(), 35, 10), qRgb(0x1e, 0x3c, 0xdc)));
        // The transparent strip shows the button face, on screen as in the player.
        const QImage screen = pane.grab().toImage();
        // The preview is centred in the 200 x 300 pane, so it starts at (80, 140), and x 20 falls
        // in the transparent strip.
        const QPoint origin((200 - 40) / 2, (300 - 20) / 2);
        QCOMPARE(screen.pixel(origin + QPoint(20, 10)), pane.palette().color(QPalette::Button).rgb());
        QVERIFY(Near(screen.pixel(origin + QPoint(5, 10)), qRgb(0xdc, 0x1e, 0x1e)));

        // A still WebP is a still; an animated one and an APNG play.
        pane.ShowPicture(WriteTestFile(dir, "still.webp", MakeWebp(10, 10).bytes), nullptr);
        Settle(pane);
        QVERIFY(!pane.AnimationShown());
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(10, 10));
        for (const auto& [name, bytes] : {std::pair{"anim.webp", MakeAnimatedWebp(TwoFrames(), 0)},
                                          std::pair{"anim.png", MakeApng(12, 8, TwoFrames(), 0)},
                                          std::pair{"anim.avif", MakeAvifSequence(TwoFrames())}})
        {
            pane.ShowPicture(WriteTestFile(dir, name, bytes), nullptr);
            QVERIFY2(pane.AnimationShown(), name);
            QVERIFY(pane.Player().Running());
            // Each animated kind plays its 12 x 8 frames in the player.
            QCOMPARE(pane.Player().GetSize(), QSize(12, 8));
        }
    }

    // A file cut within its first picture: a still cannot be shown at all; an animation whose first frame
    // survives plays it and stops where the damage begins. Either way the pane and the full-screen viewer
    // say so, and the next picture that can be shown takes the words away again.
    void ADamagedFileOfEachKindSaysItCannotBeShown()
    {
        TempDir dir;
        // Every file is cut to its first quarter before it is written.
        const std::string whole[] = {MakeWebp(40, 30).bytes,          MakeAvif(40, 30).bytes,
                                     MakeApng(12, 8, TwoFrames(), 0), MakeAnimatedWebp(TwoFrames(), 0),
                                     MakeAvifSequence(TwoFrames()),   std::string(kTestSvg)};
        const char* names[] = {"a.webp", "a.avif", "a.png", "b.webp", "b.avif", "a.svg"};
        const QString good = WriteTestFile(dir, "good.png", MakePng(30, 20, 2, 8).bytes);
        PreviewPane pane;
        pane.resize(200, 300);
        FullScreenViewer viewer({[] { return QSize(400, 300); }, {}, {}, nullptr}, nullptr);
        viewer.resize(400, 300);
        // Attaching the viewer makes it show the same failure words as the pane.
        pane.AttachViewer(&viewer);
        for (std::size_t i = 0; i < std::size(whole); ++i)
        {
            pane.ShowPicture(WriteTestFile(dir, names[i], whole[i].substr(0, whole[i].size() / 4)), nullptr);
            Settle(pane);
            // An animation can fail only once playback reaches the damage, so this polls for up to
            // 5 s.
            QTRY_VERIFY2_WITH_TIMEOUT(!pane.FailureShown().isEmpty(), names[i], 5000);
            QCOMPARE(viewer.FailureText(), pane.FailureShown());
            QVERIFY(!pane.StillShown());
            if (pane.AnimationShown())
            {
                QVERIFY(pane.Player().Failed());
                QVERIFY(!pane.Player().Running());
            }
            else
            {
                QVERIFY2(pane.Undecodable(), names[i]);
                // Both show words, not just their background.
                QVERIFY2(ShowsMoreThanItsBackground(pane), names[i]);
                QVERIFY2(ShowsMoreThanItsBackground(viewer), names[i]);
            }
            pane.ShowPicture(good, nullptr);
            Settle(pane);
            QVERIFY(pane.StillShown());
            // A picture that can be shown clears the words from the viewer as well.
            QVERIFY2(viewer.FailureText().isEmpty(), names[i]);
        }
    }

    void DoubleClickTurnsOnTheViewerWithThePanesPicture()
    {
        TempDir dir;
        PreviewPane pane;
        pane.resize(200, 300);
        pane.show();
        FullScreenViewer viewer({[] { return QSize(1024, 768); }, {}, {}, nullptr}, nullptr);
        pane.AttachViewer(&viewer);
        pane.ShowPicture(WriteTestFile(dir, "p.png", MakePng(300, 200, 2, 8).bytes), nullptr);
        Settle(pane);
        QTest::mouseDClick(&pane, Qt::LeftButton, {}, QPoint(100, 150));
        // A double-click turns the viewer on. 300 x 200 fits in 1024 x 768, so it is drawn at its
        // own size.
        QVERIFY(viewer.FullScreenOn());
        QCOMPARE(viewer.DrawnSize(), QSize(300, 200));
        pane.ShowPicture({}, nullptr);
        QCOMPARE(viewer.DrawnSize(), QSize(0, 0));

        // While the next picture decodes, the viewer shows its thumbnail at the size the picture will have;
        // then the picture, scaled into 2000 x 2000 beside the decoding.
        const TestPicture next = MakePng(2400, 1200, 2, 8);
        ThumbnailBitmap thumbnail;
        BoxResize(next.expected, 80, 40, thumbnail.bitmap);
        thumbnail.fullWidth = 2400;
        thumbnail.fullHeight = 1200;
        pane.ShowPicture(WriteTestFile(dir, "next.png", next.bytes), &thumbnail);
        // The thumbnail is drawn at the full picture's size fitted into 2000 x 2000: 2400 x 1200
        // scaled by 2000 / 2400 gives 2000 x 1000.
        QCOMPARE(viewer.DrawnSize(), QSize(2000, 1000));
        Settle(pane);
        QCOMPARE(SizeOf(pane.FullPicture().get()), QSize(2400, 1200));
        // The decoded picture is drawn at that same 2000 x 1000.
        QCOMPARE(viewer.DrawnSize(), QSize(2000, 1000));
    }
};

QTEST_MAIN(PreviewBarTest)
#include "preview_bar_test.moc"
