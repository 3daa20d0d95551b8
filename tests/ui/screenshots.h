#pragma once

#include <QString>

class QWidget;

namespace fotorake
{

// Screenshots for review go to FOTORAKE_SHOTS (default "screenshots") as <name>.png; a failure to take or
// save one fails the test.

// The folder the screenshots go to, made when missing.
[[nodiscard]] QString ShotsFolder();
// The window as the window system shows it, once it is exposed.
void ShootWindow(QWidget* window, const QString& name);
// The whole screen, as someone at it sees it.
void ShootScreen(const QString& name);

} // namespace fotorake
