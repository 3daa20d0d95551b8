#pragma once

#include <cstdint>

class QWidget;

namespace fotorake
{
struct FrameServices;

// The commands on the checked pictures of the task the Pictures view shows (0: every task).
enum BulkCommand : int
{
    kInvertChecked = 40000,
    kCheckAll = 40001,
    kCheckNone = 40002,
    kMoveChecked = 40003,
    kDeleteChecked = 40004,
    kCopyChecked = 40005,
};

// Runs one of them with its progress dialog; the operation asks and tells the user itself. True when a
// picture record changed, so that the views showing it reload.
[[nodiscard]] bool RunBulkCommand(BulkCommand command, std::int32_t taskId, FrameServices& services, QWidget* parent);

} // namespace fotorake
