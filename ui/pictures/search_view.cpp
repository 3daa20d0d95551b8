#include "ui/pictures/search_view.h"

SearchView::SearchView(FrameServices& services, QWidget* parent) : PicturesView(services, true, parent) {}
