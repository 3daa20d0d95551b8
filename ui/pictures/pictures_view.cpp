/*
 * Shows one page of the library's picture list (or of its search results) for a task filter, in a
 * PicturePageModel, with a PictureListView above a PagingBar. Each page change goes through
 * ShowPageAt. It cancels the ThumbnailLoader, recounts through PrepareList, copies the page's
 * records into the model, selects a row and queues the thumbnails still missing. The current
 * picture is tracked by id in currentId_, so it survives page reloads, and every change is
 * reported through currentPictureChanged. Column widths, detail mode and sort order are read from
 * the settings store and written back to it.
 */
#include "ui/pictures/pictures_view.h"

#include <algorithm>

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "library/library_context.h"
#include "library/remembered_order.h"
#include "library/single_operations.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/system_options.h"
#include "platform/progress.h"
#include "platform/settings_store.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "ui/main/frame_services.h"
#include "ui/pictures/paging_bar.h"
#include "ui/pictures/picture_list_header.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/picture_texts.h"
#include "ui/pictures/thumbnail_loader.h"

namespace fotorake
{

namespace
{
constexpr const char* kDefaultSection = "DEFAULT";
constexpr const char* kColumnSection = "COLUMN";
// Upper bound for pictures per page, whatever the options say.
constexpr std::int64_t kMaxPerPage = 500;

struct ColumnSetting
{
    const char* name;
    int width;
};
// Indexed by the model's column enum: the settings key in the "COLUMN" section and the default
// width of each column.
constexpr ColumnSetting kColumns[PicturePageModel::kColumnCount] = {
    {"CHECK", 28}, {"NAME", 120}, {"SIZE", 60}, {"TYPE", 60}, {"CREAT", 106}, {"DOWNLOAD", 106}, {"NOTE", 250},
};
} // namespace

PicturesView::PicturesView(FrameServices& services, QWidget* parent) : PicturesView(services, false, parent) {}

// model_ is built before list_ because the list takes the model by reference; members are declared
// in that same order.
PicturesView::PicturesView(FrameServices& services, bool searchView, QWidget* parent)
    : QWidget(parent), services_(services), searchView_(searchView), model_(new PicturePageModel(this)),
      list_(new PictureListView(*model_, this)), bar_(new PagingBar(this))
{
    setObjectName(searchView ? QStringLiteral("SearchView") : QStringLiteral("ThumbView"));
    setAccessibleName(searchView ? tr("Search") : tr("Pictures"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_, 1);
    layout->addWidget(bar_);
    setFocusProxy(list_);

    // Without a picture library there is no loader, and every later use of loader_ checks for
    // null.
    if (services_.pictures != nullptr)
    {
        loader_ = new ThumbnailLoader(*services_.pictures, this);
        connect(loader_, &ThumbnailLoader::thumbnailLoaded, this, &PicturesView::OnThumbnailLoaded);
    }
    list_->SetLinkOpener(services_.openUrl);
    // A click on a check box goes through WriteCheck to the library and is not written into the
    // model directly.
    list_->SetCheckWriter([this](int row, bool checked) { WriteCheck(row, checked); });
    connect(list_, &PictureListView::openViewerRequested, this, &PicturesView::openViewerRequested);
    connect(list_, &PictureListView::deleteRequested, this, &PicturesView::deleteRequested);
    connect(list_, &PictureListView::pageRequested, this, &PicturesView::OnPageCommand);
    connect(list_, &PictureListView::contextMenuRequested, this, &PicturesView::contextMenuRequested);
    connect(list_, &PictureListView::selectedRowChanged, this, &PicturesView::OnSelectedRowChanged);
    connect(list_->Header(), &PictureListHeader::sortRequested, this, &PicturesView::Sort);
    connect(bar_, &PagingBar::pageCommand, this, &PicturesView::OnPageCommand);
    connect(bar_, &PagingBar::goToPage, this, &PicturesView::GoToTypedPage);
    ApplyOptions();
    ReadSettings();
}

PicturesView::~PicturesView()
{
    // The loader's jobs end before the page they load for.
    delete loader_;
}

std::string PicturesView::SettingName(const char* name) const
{
    // The Search view gets its own keys: "DETAIL" becomes "S_DETAIL".
    return (searchView_ ? std::string("S_") : std::string()) + name;
}

void PicturesView::ReadSettings()
{
    const SettingsStore& settings = services_.settings;
    order_ = LoadRememberedOrder(settings, searchView_ ? PictureView::Search : PictureView::Pictures);
    list_->Header()->ShowSort(order_.key, order_.ascending);
    for (int column = 0; column < PicturePageModel::kColumnCount; ++column)
    {
        const auto width = settings.GetInt(kColumnSection, SettingName(kColumns[column].name), kColumns[column].width);
        // Stored widths are clamped to 0…4000 before being narrowed to int.
        list_->DetailList()->setColumnWidth(column, static_cast<int>(std::clamp<std::int64_t>(width, 0, 4000)));
    }
    list_->SetDetail(settings.GetInt(kDefaultSection, SettingName("DETAIL"), 0) != 0);
}

void PicturesView::SaveSettings()
{
    SettingsStore& settings = services_.settings;
    const PictureListHeader& header = *list_->Header();
    const int key = header.SortKey();
    StoreRememberedOrder(settings, searchView_ ? PictureView::Search : PictureView::Pictures,
                         {key, key < 0 || header.Ascending()});
    settings.SetInt(kDefaultSection, SettingName("DETAIL"), Detail() ? 1 : 0);
    for (int column = 0; column < PicturePageModel::kColumnCount; ++column)
        settings.SetInt(kColumnSection, SettingName(kColumns[column].name), list_->DetailList()->columnWidth(column));
}

void PicturesView::ApplyOptions()
{
    const SystemOptions& options = services_.options;
    // Keeping perPage_ at 1 or more makes the page arithmetic in PrepareList and
    // ShowRecordedPicture safe from division by zero.
    perPage_ = std::clamp<std::int64_t>(options.picturesPerPage, 1, kMaxPerPage);
    // Thumbnails are loaded 10 pixels smaller than the cell, so a size of at least 20 leaves a box
    // of at least 10.
    thumbWidth_ = static_cast<int>(std::clamp<std::int64_t>(options.thumbWidth, 20, 1000));
    thumbHeight_ = static_cast<int>(std::clamp<std::int64_t>(options.thumbHeight, 20, 1000));
    list_->SetCellImage(QSize(thumbWidth_, thumbHeight_));
}

PictureRecordList* PicturesView::PictureList() const
{
    if (services_.pictures == nullptr)
        return nullptr;
    return searchView_ ? &services_.pictures->SearchResults() : &services_.pictures->PictureList();
}

std::filesystem::path PicturesView::PictureFolder() const
{
    return services_.session.PictureFolder();
}

void PicturesView::PrepareList()
{
    PictureRecordList* list = PictureList();
    if (list == nullptr)
    {
        pictureCount_ = 0;
        pageCount_ = 1;
        return;
    }
    // Sorting happens only for a key in the sort range and only when the list's order differs, so
    // a repeated refresh does not sort again.
    if (order_.key >= kSortName && order_.key <= kSortDefinition && list->CurrentOrder() != order_)
        list->SortBy(order_.key, order_.ascending);
    list->SelectTask(taskFilter_);
    pictureCount_ = static_cast<std::int64_t>(list->VisibleCount());
    // Rounds up: with 24 per page, 48 pictures give 2 pages and 49 give 3. An empty list still
    // counts as one page.
    pageCount_ = pictureCount_ == 0 ? 1 : (pictureCount_ - 1) / perPage_ + 1;
}

bool PicturesView::ShowPage(ShowMode mode, std::int64_t page)
{
    return ShowPageAt(mode, page, std::nullopt, 0);
}

bool PicturesView::ShowPageAt(ShowMode mode, std::int64_t page, std::optional<std::uint32_t> selectId, int selectRow)
{
    // Pending jobs belong to the rows of the page being replaced.
    if (loader_ != nullptr)
        loader_->Cancel();
    // kClearPage keeps the counts, moves to the last page number and fills it with no records.
    if (mode != kClearPage)
        PrepareList();
    std::int64_t next = 0;
    switch (mode)
    {
    case kNextPage:
        next = currentPage_ < pageCount_ ? currentPage_ + 1 : 0;
        break;
    case kPreviousPage:
        next = currentPage_ > 1 ? currentPage_ - 1 : 0;
        break;
    case kFirstPage:
        next = 1;
        break;
    case kLastPage:
    case kClearPage:
        next = pageCount_;
        break;
    case kGoToPage:
        next = page >= 1 && page <= pageCount_ ? page : 0;
        break;
    }
    // A move that is not possible leaves the page as it was and only redraws the counts.
    if (next == 0)
    {
        ShowCounts();
        return false;
    }
    currentPage_ = next;
    // Forces OnSelectedRowChanged to report the next selection even when it has the same row
    // number as before.
    lastSelected_ = -1;
    std::vector<PictureRecord> records;
    if (PictureRecordList* list = PictureList(); list != nullptr && mode != kClearPage)
    {
        list->ExtractPage(taskFilter_, static_cast<std::size_t>(perPage_), currentPage_);
        records = list->Page();
    }
    model_->SetPage(std::move(records));
    if (model_->Count() > 0)
    {
        const auto byId = selectId ? model_->RowOf(*selectId) : std::nullopt;
        const int last = model_->Count() - 1;
        // A picture found on the page by id wins. Otherwise selectRow is used, with -1 meaning the
        // last row and too large a row clamped: row 23 on a page now holding 20 rows selects row
        // 19.
        list_->SelectRow(byId.value_or(selectRow < 0 ? last : std::min(selectRow, last)));
    }
    // SetPage keeps thumbnails of pictures still on the page, so only the rows without one are
    // queued.
    LoadThumbnails();
    ShowCounts();
    return true;
}

void PicturesView::LoadThumbnails()
{
    if (loader_ == nullptr)
        return;
    std::vector<ThumbnailLoader::Job> jobs;
    for (int row = 0; row < model_->Count(); ++row)
    {
        if (!model_->HasThumbnail(row))
            jobs.push_back({row, model_->Picture(row)});
    }
    loader_->StartPage(jobs, {PictureFolder(), thumbWidth_ - 10, thumbHeight_ - 10});
}

// Rows can shift between queueing and delivery, after an append or a removal. A mismatched row is
// looked up again by id, and the image is dropped when the picture is no longer on the page.
void PicturesView::OnThumbnailLoaded(int row, quint32 pictureId, const QImage& thumbnail)
{
    if (row >= model_->Count() || model_->Picture(row).id != pictureId)
    {
        const auto moved = model_->RowOf(pictureId);
        if (!moved)
            return;
        row = *moved;
    }
    model_->SetThumbnail(row, thumbnail);
}

void PicturesView::ShowCounts()
{
    bar_->ShowCounts(currentPage_, pageCount_, pictureCount_);
}

void PicturesView::SelectTask(std::uint32_t taskId, bool force)
{
    const auto filter = static_cast<std::int32_t>(taskId);
    // currentPage_ is 0 only before a first page is shown or after clearing, so the first call
    // always shows a page.
    if (filter == taskFilter_ && !force && currentPage_ != 0)
        return;
    ClearCurrent();
    taskFilter_ = filter;
    // With currentPage_ at 0, kNextPage yields page 1.
    currentPage_ = 0;
    // Another project's page may hold the same ids for other pictures.
    if (force)
        model_->Clear();
    // Options may have changed since the last page was shown; perPage_ must be current before the
    // recount.
    ApplyOptions();
    ShowPage(kNextPage);
}

void PicturesView::RefreshPictures()
{
    // A filter that is negative after the cast from the unsigned task id refreshes nothing.
    if (PictureList() == nullptr || taskFilter_ < 0)
        return;
    const auto keep = currentId_;
    PrepareList();
    // -1 stands for "no current picture", so it takes the same path as a picture that is gone.
    const std::int64_t page = keep ? PictureList()->PageOf(taskFilter_, static_cast<std::size_t>(perPage_), *keep) : -1;
    if (page < 0)
    {
        ClearCurrent();
        ShowPage(kFirstPage);
        return;
    }
    // Passing keep as selectId selects the same picture on its recomputed page.
    ShowPageAt(kGoToPage, page, keep, 0);
}

void PicturesView::ClearPictures()
{
    if (loader_ != nullptr)
        loader_->Cancel();
    model_->Clear();
    ClearCurrent();
    currentPage_ = 0;
    pageCount_ = 1;
    pictureCount_ = 0;
    ShowCounts();
}

std::optional<std::uint32_t> PicturesView::CurrentPictureId() const
{
    return currentId_;
}

std::optional<PictureRecord> PicturesView::CurrentPicture() const
{
    if (!currentId_)
        return std::nullopt;
    // The shown page is tried first; a current picture that is not on it is looked up in the whole
    // list.
    if (const auto row = model_->RowOf(*currentId_))
        return model_->Picture(*row);
    if (const PictureRecordList* list = PictureList())
        return list->FindById(*currentId_);
    return std::nullopt;
}

QString PicturesView::CurrentPath() const
{
    const auto picture = CurrentPicture();
    if (!picture)
        return {};
    const auto path = StoredNameToPath(PictureFolder(), FieldText(picture->savedName));
    // An empty string when the stored name cannot be turned into a path under the picture folder.
    return path ? QString::fromStdString(path->string()) : QString();
}

void PicturesView::SelectPicture(std::uint32_t pictureId)
{
    PictureRecordList* list = PictureList();
    if (list == nullptr)
        return;
    PrepareList();
    const std::int64_t page = list->PageOf(taskFilter_, static_cast<std::size_t>(perPage_), pictureId);
    if (page < 1)
        return;
    ShowPageAt(kGoToPage, page, pictureId, 0);
}

void PicturesView::Sort(bool ascending, int key)
{
    // A key outside the range keeps the old order, but the first page is still shown.
    if (key >= kSortName && key <= kSortDefinition)
        order_ = {key, ascending};
    // A new order starts from its beginning, wherever the selection was.
    ShowPageAt(kFirstPage, 0, std::nullopt, 0);
}

void PicturesView::SetDetail(bool detail)
{
    list_->SetDetail(detail);
}

bool PicturesView::Detail() const
{
    return list_->Detail();
}

int PicturesView::SortKey() const
{
    return list_->Header()->SortKey();
}

bool PicturesView::NextPicture()
{
    const int row = list_->SelectedRow();
    const int last = model_->Count() - 1;
    // On the last row this moves to the next page and selects its first row, when there is one. An
    // empty page (last is -1) with no selection also takes this branch.
    if (row == last)
        return currentPage_ < pageCount_ && ShowPageAt(kNextPage, 0, std::nullopt, 0);
    list_->SelectRow(row + 1);
    return true;
}

void PicturesView::FirstPicture()
{
    if (currentPage_ == 1 && model_->Count() > 0)
        list_->SelectRow(0);
    else
        ShowPageAt(kFirstPage, 0, std::nullopt, 0);
}

void PicturesView::LastPicture()
{
    if (currentPage_ == pageCount_ && model_->Count() > 0)
        list_->SelectRow(model_->Count() - 1);
    else
        ShowPageAt(kLastPage, 0, std::nullopt, -1);
}

bool PicturesView::PreviousPicture()
{
    const int row = list_->SelectedRow();
    // From the first row of a later page it moves back to the last row of the previous page.
    if (row == 0 && currentPage_ > 1)
        return ShowPageAt(kPreviousPage, 0, std::nullopt, -1);
    if (row <= 0)
        return false;
    list_->SelectRow(row - 1);
    return true;
}

int PicturesView::AppendPicture(const PictureRecord& picture, const QImage& image)
{
    const int row = model_->Append(picture, image);
    // Without an image supplied, the new row's thumbnail is queued like those of a page.
    if (image.isNull() && loader_ != nullptr)
        loader_->Add({row, picture});
    return row;
}

void PicturesView::ShowRecordedPicture(const PictureRecord& picture, const QImage& thumbnail)
{
    PictureRecordList* list = PictureList();
    // A filter of 0 takes pictures of every task. A picture already on the page is ignored, so
    // repeated news of it changes nothing.
    if (list == nullptr || (taskFilter_ != 0 && picture.taskId != taskFilter_) || model_->RowOf(picture.id))
        return;
    const bool autoSelect = services_.options.autoSelect != 0;
    // Taken before the recount, which may add a page; "last" means the page that was last when the
    // news came.
    const bool onLastPage = currentPage_ >= pageCount_;
    // The database may already hold pictures whose news is still queued: its count is the one to show.
    pictureCount_ = static_cast<std::int64_t>(list->VisibleCount());
    pageCount_ = pictureCount_ == 0 ? 1 : (pictureCount_ - 1) / perPage_ + 1;
    // With 24 per page and the last page full, the picture is not appended. With auto select on,
    // the new last page is shown with the picture selected; with it off, only the counts change.
    if (onLastPage && model_->Count() < perPage_)
    {
        const int row = AppendPicture(picture, thumbnail);
        if (autoSelect)
            list_->SelectRow(row);
    }
    else if (autoSelect)
        ShowPageAt(kLastPage, 0, picture.id, 0);
    ShowCounts();
}

void PicturesView::RemovePicture(std::uint32_t pictureId)
{
    const auto row = model_->RowOf(pictureId);
    if (!row)
        return;
    PrepareList();
    // The page is clamped to the recounted page count: if the recount finds 24 pictures where
    // there were 25, page 2 of 2 becomes page 1.
    const std::int64_t page = std::min(currentPage_, pageCount_);
    if (page != currentPage_ || pictureId == currentId_)
        ClearCurrent();
    // Selecting the removed item's row index selects the picture that moved up into its place, or
    // the last row if it was the last.
    ShowPageAt(kGoToPage, page, std::nullopt, *row);
}

void PicturesView::OnSelectedRowChanged(int row)
{
    // A row outside the page forgets lastSelected_ but keeps currentId_.
    if (row < 0 || row >= model_->Count())
    {
        lastSelected_ = -1;
        return;
    }
    // Repeated notifications for the same row are ignored and emit nothing.
    if (row == lastSelected_)
        return;
    lastSelected_ = row;
    const PictureRecord& picture = model_->Picture(row);
    currentId_ = picture.id;
    description_ = QString::fromStdString(PictureDescription(picture));
    emit currentPictureChanged(this, RowThumbnail(row));
}

QImage PicturesView::RowThumbnail(int row) const
{
    const QModelIndex index = model_->index(row, 0);
    const QImage thumbnail = index.data(PicturePageModel::ThumbnailRole).value<QImage>();
    // Before its thumbnail arrives, a picture is shown by its type badge.
    return thumbnail.isNull() ? index.data(PicturePageModel::BadgeRole).value<QImage>() : thumbnail;
}

void PicturesView::ClearCurrent()
{
    currentId_.reset();
    description_.clear();
    lastSelected_ = -1;
    // A null image tells listeners that there is no current picture.
    emit currentPictureChanged(this, QImage());
}

void PicturesView::WriteCheck(int row, bool checked)
{
    if (services_.pictures == nullptr || row < 0 || row >= model_->Count())
        return;
    const std::uint32_t id = model_->Picture(row).id;
    NoProgress progress;
    LibraryContext context{*services_.pictures, PictureFolder(), services_.prompter, progress, services_.settings};
    // The model is updated only when the library reports Done, so it never shows a check state
    // that was not stored.
    if (SetPictureChecked(context, id, checked) == PictureOperationResult::Done)
        ReloadPicture(id);
}

void PicturesView::ReloadPicture(std::uint32_t pictureId)
{
    if (services_.pictures == nullptr || !model_->RowOf(pictureId))
        return;
    // The row is redrawn from the library's stored record, and the header check box from the
    // model's updated state.
    if (const auto stored = services_.pictures->PictureList().FindById(pictureId))
        model_->UpdatePicture(*stored);
    list_->UpdateHeaderCheck();
}

void PicturesView::OnPageCommand(int command)
{
    // Each guard skips a command that would reload the page already shown, or step past either
    // end.
    switch (command)
    {
    case PictureListView::kFirstPage:
        if (currentPage_ != 1)
            ShowPage(kFirstPage);
        break;
    case PictureListView::kPreviousPage:
        if (currentPage_ >= 2)
            ShowPage(kPreviousPage);
        break;
    case PictureListView::kNextPage:
        if (currentPage_ + 1 <= pageCount_)
            ShowPage(kNextPage);
        break;
    case PictureListView::kLastPage:
        if (currentPage_ != pageCount_)
            ShowPage(kLastPage);
        break;
    default:
        break;
    }
}

void PicturesView::GoToTypedPage(qint64 page)
{
    // A typed number out of range is clamped: 0 goes to page 1, and 99 of 3 pages goes to page 3.
    ShowPage(kGoToPage, std::clamp<std::int64_t>(page, 1, pageCount_));
}

} // namespace fotorake
