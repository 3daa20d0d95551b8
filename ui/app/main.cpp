/*
 * Sets the application's names before FotorakeApp is constructed, installs the focus style once
 * the QApplication exists, and returns the status of the app's run.
 */
#include <QApplication>

#include "ui/app/focus_style.h"
#include "ui/app/fotorake_app.h"

using namespace fotorake;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotorake"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QApplication::setDesktopFileName(QStringLiteral("org.tarnwell.fotorake"));
    UseVisibleFocusStyle();
    FotorakeApp app;
    return app.Run(QApplication::arguments());
}
