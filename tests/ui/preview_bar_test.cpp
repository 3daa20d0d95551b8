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

namespace
{
QSize SizeOf(const BgraBitmap* bitmap)
{
    return bitmap != nullptr ? QSize(bitmap->Width(), bitmap->Height()) : QSize();
}

bool Shows(const PreviewPane& pane, const BgraBitmap& expected)
{
    const BgraBitmap* shown = pane.PreviewPicture();
    return shown != nullptr && *shown == expected;
}

// The pane's results arrive by queued signal once the job is done.
void Settle(PreviewPane& pane)
{
    pane.WaitForJobs();
    QApplication::processEvents();
}
} // namespace

class PreviewBarTest final : public QObject
{
    Q_OBJECT

private slots:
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
        BoxResize(picture.expected, 80, 60, thumbnail.bitmap);
        thumbnail.fullWidth = 1600;
        thumbnail.fullHeight = 1200;

        pane.ShowPicture(path, &thumbnail);
        QVERIFY(pane.StillShown());
        BgraBitmap enlarged;
        BoxResize(thumbnail.bitmap, 200, 150, enlarged);
        QVERIFY(Shows(pane, enlarged));

        Settle(pane);
        QCOMPARE(SizeOf(pane.FullPicture().get()), QSize(1600, 1200));
        BgraBitmap fitted;
        BoxResize(picture.expected, 200, 150, fitted);
        QVERIFY(Shows(pane, fitted));

        // A smaller pane gets the picture scaled again, once the resizing rests.
        pane.show();
        pane.resize(160, 120);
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
        pane.ShowPicture(big, nullptr);
        pane.ShowPicture(small, nullptr);
        Settle(pane);
        QCOMPARE(SizeOf(pane.FullPicture().get()), QSize(30, 20));
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(30, 20));
        QCOMPARE(shown.count(), 2);
        QCOMPARE(shown.last().at(0).toString(), small);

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
        QVERIFY(pane.GifShown());
        QVERIFY(pane.Player().Running());
        QVERIFY(!pane.StillShown());

        pane.ShowPicture(WriteTestFile(dir, "photo.GIF", gif), nullptr);
        QVERIFY(!pane.GifShown());
        QVERIFY(!pane.Player().Loaded());
        Settle(pane);
        QVERIFY(pane.StillShown());
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(4, 4));

        // A ".gif" that is no GIF is tried as a still picture; one nothing can read leaves the pane empty.
        pane.ShowPicture(WriteTestFile(dir, "png.gif", MakePng(6, 5, 2, 8).bytes), nullptr);
        Settle(pane);
        QVERIFY(!pane.GifShown());
        QCOMPARE(SizeOf(pane.PreviewPicture()), QSize(6, 5));
        pane.ShowPicture(WriteTestFile(dir, "junk.jpg", "not a picture"), nullptr);
        Settle(pane);
        QVERIFY(!pane.StillShown());
        QVERIFY(pane.HasPicture());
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
        QCOMPARE(viewer.DrawnSize(), QSize(2000, 1000));
        Settle(pane);
        QCOMPARE(SizeOf(pane.FullPicture().get()), QSize(2400, 1200));
        QCOMPARE(viewer.DrawnSize(), QSize(2000, 1000));
    }
};

QTEST_MAIN(PreviewBarTest)
#include "preview_bar_test.moc"
