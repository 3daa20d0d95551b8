#pragma once

#include "model/picture_record_list.h"

namespace fotorake
{

class SettingsStore;

// Which view's order: the Pictures view keeps it under "SORTCOLUMN" and "SORTTYPE", the Search view under
// "S_SORTCOLUMN" and "S_SORTTYPE" (section "DEFAULT").
enum class PictureView
{
    Pictures,
    Search,
};

// The remembered key (default 5, by download time) and direction (default ascending).
[[nodiscard]] PictureRecordList::Order LoadRememberedOrder(const SettingsStore& settings, PictureView view);
// Keys 8 and above are remembered as ascending.
void StoreRememberedOrder(SettingsStore& settings, PictureView view, PictureRecordList::Order order);

} // namespace fotorake
