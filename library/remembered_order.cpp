/*
 * Reads and writes each picture view's sort order in the settings store's "DEFAULT" section. The
 * Search view and the Pictures view use separate keys, so each view keeps its own order.
 */
#include "library/remembered_order.h"

#include "platform/settings_store.h"

namespace fotorake
{

namespace
{
constexpr const char* kSection = "DEFAULT";

const char* ColumnKey(PictureView view)
{
    return view == PictureView::Search ? "S_SORTCOLUMN" : "SORTCOLUMN";
}

const char* TypeKey(PictureView view)
{
    return view == PictureView::Search ? "S_SORTTYPE" : "SORTTYPE";
}
} // namespace

PictureRecordList::Order LoadRememberedOrder(const SettingsStore& settings, PictureView view)
{
    PictureRecordList::Order order;
    // With nothing stored, the order is by kSortDownloaded, and the direction defaults to 1, which
    // is ascending.
    order.key = static_cast<int>(settings.GetInt(kSection, ColumnKey(view), kSortDownloaded));
    order.ascending = settings.GetInt(kSection, TypeKey(view), 1) != 0;
    return order;
}

void StoreRememberedOrder(SettingsStore& settings, PictureView view, PictureRecordList::Order order)
{
    settings.SetInt(kSection, ColumnKey(view), order.key);
    // Keys at or above kSortWidth are always stored as ascending, whatever order.ascending holds.
    settings.SetInt(kSection, TypeKey(view), order.key >= kSortWidth || order.ascending ? 1 : 0);
}

} // namespace fotorake
