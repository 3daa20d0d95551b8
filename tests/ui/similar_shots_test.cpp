/*
 * Triggers the Similar Pictures command on a library of altered copies, waits for the view to
 * report its groups and for the last thumbnail to load, then saves a screenshot of the whole
 * frame.
 */
#include <QAction>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "tests/ui/look_alike_library.h"
#include "tests/ui/screenshots.h"
#include "ui/main/main_window.h"
#include "ui/pictures/similar_pictures_view.h"

using namespace fotorake;

// The Similar Pictures view as a user meets it: two groups of altered copies, thumbnails loaded.
class SimilarShotsTest final : public QObject
{
    Q_OBJECT

private slots:
    void GroupsOfAlteredCopies()
    {
        LookAlikeLibrary library(2, 2);
        MainWindow& frame = *library.frame;
        frame.resize(1280, 800);
        SimilarPicturesView& view = *frame.SimilarTab();
        QSignalSpy shown(&view, &SimilarPicturesView::groupsShown);
        frame.Action(Command::SimilarPictures)->trigger();
        QVERIFY(shown.wait(20000));
        // The first emission's only argument is the number of groups shown; this library is
        // expected to form two.
        QCOMPARE(shown.front().at(0).toInt(), 2);
        const QTreeWidget& groups = *view.Groups();
        // The fifth row of the second group. Thumbnails arrive after the groups are shown, so the
        // check polls until its icon is set and only then takes the shot.
        QTreeWidgetItem* last = groups.topLevelItem(1)->child(4);
        QTRY_VERIFY_WITH_TIMEOUT(!last->icon(0).isNull(), 10000);
        ShootWindow(&frame, QStringLiteral("30-similar-pictures"));
    }
};

QTEST_MAIN(SimilarShotsTest)
#include "similar_shots_test.moc"
