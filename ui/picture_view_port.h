#pragma once

#include <cstdint>

class QWidget;

// What the frame and the project window ask of a picture view (Pictures, Search).
class PictureViewPort
{
public:
    virtual ~PictureViewPort() = default;

    [[nodiscard]] virtual QWidget* Widget() = 0;
    // Shows the pictures of a task (0: every task); force reloads even when it is the task shown.
    virtual void SelectTask(std::uint32_t taskId, bool force) = 0;
    virtual void RefreshPictures() = 0;
    // Lets go of the shown list before the project closes.
    virtual void ClearPictures() = 0;
};
