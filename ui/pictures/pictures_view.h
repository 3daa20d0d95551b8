#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "model/picture_record_list.h"
#include "ui/pictures/picture_view_port.h"

namespace fotorake
{

class PictureListView;
class PagingBar;
class PicturePageModel;
class ThumbnailLoader;
struct FrameServices;
struct PictureFileRecord;

// The Pictures view: the pictures of the task chosen in the project window, one page at a time as
// thumbnails or as a detail list, with the paging bar below. It keeps the current picture, follows the
// pictures a run downloads, and remembers its mode, sort order and column widths.
class PicturesView : public QWidget, public PictureViewPort
{
    Q_OBJECT
public:
    // How a page is chosen: the next or previous one, the first or last, the one given, or an empty last page.
    enum ShowMode
    {
        kNextPage,
        kPreviousPage,
        kFirstPage,
        kLastPage,
        kGoToPage,
        kClearPage,
    };

    explicit PicturesView(FrameServices& services, QWidget* parent = nullptr);
    ~PicturesView() override;

    QWidget* Widget() override { return this; }
    void SelectTask(std::uint32_t taskId, bool force) override;
    void RefreshPictures() override;
    void ClearPictures() override;
    [[nodiscard]] std::int32_t TaskFilter() const override { return taskFilter_; }
    [[nodiscard]] std::optional<std::uint32_t> CurrentPictureId() const override;
    void SelectPicture(std::uint32_t pictureId) override;

    // False when the move is not possible (already on the first or last page).
    bool ShowPage(ShowMode mode, std::int64_t page = 0);
    // Sorts the view's list by a key (1 … 11; others keep the order) and shows its first page.
    void Sort(bool ascending, int key);
    void SetDetail(bool detail);
    [[nodiscard]] bool Detail() const;
    [[nodiscard]] int SortKey() const;
    // The viewer's keys: the neighbouring picture, across pages. False when there is none.
    bool NextPicture();
    bool PreviousPicture();
    void FirstPicture();
    void LastPicture();
    // A picture a run has recorded in the picture database: shown when the last page has room or "Auto
    // select new picture" is on; the thumbnail, when null, is loaded like any other.
    void ShowRecordedPicture(const PictureRecord& picture, const QImage& thumbnail);
    // The picture was deleted or moved away: its item goes and the page closes up.
    void RemovePicture(std::uint32_t pictureId);
    // The picture's record changed in the library (checked, notes): its item shows it.
    void ReloadPicture(std::uint32_t pictureId);
    // "DEFAULT" and "COLUMN" values, when the program closes.
    void SaveSettings();

    // The selected picture's record, its file and its status-line description.
    [[nodiscard]] std::optional<PictureRecord> CurrentPicture() const;
    [[nodiscard]] QString CurrentPath() const;
    [[nodiscard]] QString Description() const { return description_; }
    // The context menu of the view: 356, or 358 for the Search view.

    [[nodiscard]] std::int64_t CurrentPage() const { return currentPage_; }
    [[nodiscard]] std::int64_t PageCount() const { return pageCount_; }
    [[nodiscard]] std::int64_t PictureCount() const { return pictureCount_; }
    [[nodiscard]] std::int64_t PerPage() const { return perPage_; }
    [[nodiscard]] PictureListView* List() const { return list_; }
    [[nodiscard]] PagingBar* Bar() const { return bar_; }
    [[nodiscard]] PicturePageModel* Model() const { return model_; }

signals:
    // The selected picture changed; a null thumbnail and no current picture clear the preview.
    void currentPictureChanged(PicturesView* view, const QImage& thumbnail);
    void openViewerRequested();
    void deleteRequested();
    void contextMenuRequested(const QPoint& globalPos);

protected:
    // The Search view: its list, its settings names ("S_" forms) and its context menu.
    PicturesView(FrameServices& services, bool searchView, QWidget* parent);

private:
    // Shows a page and selects the picture given when it is on it, else the row given (-1: the last).
    bool ShowPageAt(ShowMode mode, std::int64_t page, std::optional<std::uint32_t> selectId, int selectRow);
    int AppendPicture(const PictureRecord& picture, const QImage& image);
    [[nodiscard]] QImage RowThumbnail(int row) const;
    [[nodiscard]] std::filesystem::path PictureFolder() const;
    void ReadSettings();
    void ApplyOptions();
    [[nodiscard]] PictureRecordList* PictureList() const;
    // Sorts the list when its order is not the view's, selects the view's task and recounts.
    void PrepareList();
    void ShowCounts();
    void LoadThumbnails();
    void OnThumbnailLoaded(int row, quint32 pictureId, const QImage& thumbnail);
    void OnSelectedRowChanged(int row);
    void ClearCurrent();
    void WriteCheck(int row, bool checked);
    void OnPageCommand(int command);
    void GoToTypedPage(qint64 page);
    [[nodiscard]] std::string SettingName(const char* name) const;

    FrameServices& services_;
    const bool searchView_;
    PicturePageModel* model_;
    PictureListView* list_;
    PagingBar* bar_;
    ThumbnailLoader* loader_ = nullptr;

    std::int32_t taskFilter_ = 0;
    std::int64_t perPage_ = 24;
    std::int64_t currentPage_ = 0;
    std::int64_t pageCount_ = 1;
    std::int64_t pictureCount_ = 0;
    int thumbWidth_ = 100;
    int thumbHeight_ = 90;
    PictureRecordList::Order order_;
    int lastSelected_ = -1;
    std::optional<std::uint32_t> currentId_;
    QString description_;
};

} // namespace fotorake
