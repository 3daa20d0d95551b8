#pragma once

class QWidget;
struct FrameServices;

// "Search Pictures": the criteria dialog, then the search with its progress dialog over the project's
// pictures into the search result list. True when the search ran to the end; false when either dialog
// was cancelled (a cancelled search leaves the result list empty).
[[nodiscard]] bool SearchPicturesCommand(FrameServices& services, QWidget* parent);
