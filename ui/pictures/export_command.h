#pragma once

#include <cstdint>

class QWidget;

namespace fotorake
{
struct FrameServices;

// Asks where to and how in the Export dialog, exports off the GUI thread with a progress dialog and
// Cancel, and tells the result. taskId: the task the Pictures view shows (0: every task).
void RunExportCommand(std::int32_t taskId, FrameServices& services, QWidget* parent);

} // namespace fotorake
