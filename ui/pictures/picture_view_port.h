#pragma once

#include <cstdint>
#include <optional>

class QWidget;

namespace fotorake
{

// What the frame and the project window ask of a picture view (Pictures, Search).
class PictureViewPort
{
public:
    virtual ~PictureViewPort() = default;

    [[nodiscard]] virtual QWidget* Widget() = 0;
    // Shows the pictures of a task (0: every task); force reloads even when it is the task shown.
    virtual void SelectTask(std::uint32_t taskId, bool force) = 0;
    // After the library changed (a bulk command, a search, a tab switch): the page of the current picture
    // is recomputed from the view's list and shown again with that picture selected; the first page when
    // it is gone.
    virtual void RefreshPictures() = 0;
    // Lets go of the shown list before the project closes.
    virtual void ClearPictures() = 0;

    // The task whose pictures are shown (0: every task), which the bulk commands work on.
    [[nodiscard]] virtual std::int32_t TaskFilter() const = 0;
    // The id of the selected picture; nullopt when none is selected.
    [[nodiscard]] virtual std::optional<std::uint32_t> CurrentPictureId() const = 0;
    // Shows the page holding the picture and selects it; nothing when the view's list does not hold it.
    virtual void SelectPicture(std::uint32_t pictureId) = 0;
};

} // namespace fotorake
