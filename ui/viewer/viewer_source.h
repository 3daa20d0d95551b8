#pragma once

#include <cstdint>
#include <optional>

#include "model/picture_record.h"

namespace fotorake
{

// What the full-screen viewer asks of the view that supplied its picture: the paging keys move that view
// to another of its pictures, which then comes back to the viewer as the current picture.
class ViewerSource
{
public:
    // The shown picture's place in the view's whole list, from 1; none when no picture is selected.
    struct Place
    {
        std::int64_t position = 0;
        std::int64_t count = 0;
    };

    virtual ~ViewerSource() = default;
    virtual void ShowNextPicture() = 0;
    virtual void ShowPreviousPicture() = 0;
    virtual void ShowFirstPicture() = 0;
    virtual void ShowLastPicture() = 0;
    [[nodiscard]] virtual std::optional<PictureRecord> CurrentPicture() const = 0;
    [[nodiscard]] virtual Place CurrentPlace() const = 0;
};

} // namespace fotorake
