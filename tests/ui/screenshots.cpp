/*
 * Saves PNG screenshots of one window or the whole screen into ShotsFolder. It fails the running
 * test through QVERIFY when nothing is grabbed or the file cannot be written.
 */
#include "tests/ui/screenshots.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace fotorake
{

namespace
{
void Save(const QPixmap& shot, const QString& name)
{
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(ShotsFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}
} // namespace

QString ShotsFolder()
{
    const QString folder = qEnvironmentVariable("FOTORAKE_SHOTS", QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

void ShootWindow(QWidget* window, const QString& name)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(150);
    // Grabs by native window id from the widget's own screen, so the image is what the window
    // system shows.
    Save(window->screen()->grabWindow(window->winId()), name);
}

void ShootScreen(const QString& name)
{
    QTest::qWait(200);
    Save(QGuiApplication::primaryScreen()->grabWindow(0), name);
}

} // namespace fotorake
