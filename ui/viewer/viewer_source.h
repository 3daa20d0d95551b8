#pragma once

// What the full-screen viewer asks of the view that supplied its picture: Page Down and Page Up move that
// view to its next or previous picture, which then comes back to the viewer as the current picture.
class ViewerSource
{
public:
    virtual ~ViewerSource() = default;
    virtual void ShowNextPicture() = 0;
    virtual void ShowPreviousPicture() = 0;
};
