#pragma once

#include "ui/pictures/pictures_view.h"

// The Search view: the result of the last picture search, shown like the Pictures view with its own mode,
// sort order and column widths (the "S_" settings) and its own context menu with "Show in browser".
class SearchView final : public PicturesView
{
    Q_OBJECT
public:
    explicit SearchView(FrameServices& services, QWidget* parent = nullptr);
};
