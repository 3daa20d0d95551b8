#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QImage>

#include "model/picture_record.h"

namespace fotorake
{

// One page of a picture view: a copy of the page's records in display order, with the thumbnail of each
// once the loader has brought it. Nothing else is kept per picture: the texts are made when asked for.
class PicturePageModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        kCheckColumn,
        kNameColumn,
        kSizeColumn,
        kTypeColumn,
        kCreatedColumn,
        kDownloadedColumn,
        kNotesColumn,
        kColumnCount,
    };
    enum Role
    {
        PictureIdRole = Qt::UserRole, // quint32
        LinkRole,                     // QString: the referrer, at most 255 bytes
        ThumbnailRole,                // QImage: the loaded thumbnail, null until it is loaded
        BadgeRole,                    // QImage: the type badge shown until then, null when the type has none
        CheckedRole,                  // bool
    };

    explicit PicturePageModel(QObject* parent = nullptr);

    // A new page; thumbnails of pictures still on it are kept.
    void SetPage(std::vector<PictureRecord> page);
    void Clear();
    // A picture added during a run, at the end; the thumbnail may be null. The row.
    int Append(const PictureRecord& picture, QImage thumbnail);
    void RemovePictureRow(int row);
    void SetThumbnail(int row, QImage thumbnail);
    // The record of a picture on the page changed (checked, notes): its row is redrawn.
    void UpdatePicture(const PictureRecord& picture);

    [[nodiscard]] const PictureRecord& Picture(int row) const { return rows_[static_cast<std::size_t>(row)].picture; }
    [[nodiscard]] bool HasThumbnail(int row) const;
    [[nodiscard]] std::optional<int> RowOf(std::uint32_t pictureId) const;
    [[nodiscard]] int Count() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] bool AllChecked() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column the list is sorted by (-1 for none), told to screen readers in its header's description,
    // as sighted users see it in the header's arrow.
    void ShowSortedColumn(int column, bool ascending);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The badge of a picture type (an APNG's own for a PNG of several frames), made once per badge.
    [[nodiscard]] static QImage Badge(int pictureType, int frames = 1);

private:
    struct Row
    {
        PictureRecord picture;
        QImage thumbnail;
        bool liveAdded = false;
    };

    [[nodiscard]] QVariant DisplayText(const Row& row, int column) const;

    std::vector<Row> rows_;
    int sortedColumn_ = -1;
    bool sortedAscending_ = true;
};

} // namespace fotorake
