#pragma once

#include "ui/thumb_view.h"

// The Search view: the result of the last picture search, shown like the Pictures view with its own mode,
// sort order and column widths (the "S_" settings) and its own context menu with "Show in browser".
class CSearchView final : public CThumbView
{
    Q_OBJECT
public:
    explicit CSearchView(FrameServices& services, QWidget* parent = nullptr);
};
