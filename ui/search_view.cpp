/*
 * A thumbnail view built with true as its base's flag, and nothing added.
 */
#include "ui/search_view.h"

CSearchView::CSearchView(FrameServices& services, QWidget* parent) : CThumbView(services, true, parent) {}
