/*
 * Holds one page of picture records with their thumbnails and presents them as table data for the
 * icon list and the detail table. SetPage and Clear reset the whole model, while Append,
 * RemovePictureRow, SetThumbnail and UpdatePicture change single rows and signal only those. data
 * answers the display roles per column and the custom roles for the id, link, thumbnail, type
 * badge and checked state. The sorted column is kept only so it can be described to accessibility
 * tools, and type badges are built once per resource and cached for the life of the program.
 */
#include "ui/pictures/picture_page_model.h"

#include <algorithm>
#include <map>

#include "library/picture_kind.h"
#include "picture/bgra_bitmap.h"
#include "picture/thumb_resources.h"
#include "picture/thumbnailer.h"
#include "platform/text_field.h"
#include "ui/app/bgra_image.h"
#include "ui/pictures/picture_kind_label.h"
#include "ui/pictures/picture_texts.h"

namespace fotorake
{

namespace
{
QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Indexed by column in the same order as kTitles: the check, type and date columns are centred,
// name and notes are left-aligned, and size is right-aligned.
constexpr Qt::Alignment kAlignments[PicturePageModel::kColumnCount] = {
    Qt::AlignCenter,
    Qt::AlignLeft | Qt::AlignVCenter,
    Qt::AlignRight | Qt::AlignVCenter,
    Qt::AlignCenter,
    Qt::AlignCenter,
    Qt::AlignCenter,
    Qt::AlignLeft | Qt::AlignVCenter,
};
// The check column has an empty title; the other titles are translated when headerData asks for
// them.
constexpr const char* kTitles[PicturePageModel::kColumnCount] = {"",
                                                                 QT_TRANSLATE_NOOP("PicturePageModel", "Name"),
                                                                 QT_TRANSLATE_NOOP("PicturePageModel", "Size"),
                                                                 QT_TRANSLATE_NOOP("PicturePageModel", "Type"),
                                                                 QT_TRANSLATE_NOOP("PicturePageModel", "Created"),
                                                                 QT_TRANSLATE_NOOP("PicturePageModel", "Downloaded"),
                                                                 QT_TRANSLATE_NOOP("PicturePageModel", "Notes")};
} // namespace

PicturePageModel::PicturePageModel(QObject* parent) : QAbstractTableModel(parent) {}

void PicturePageModel::SetPage(std::vector<PictureRecord> page)
{
    std::vector<Row> rows;
    rows.reserve(page.size());
    for (PictureRecord& picture : page)
    {
        // Each new row starts with no thumbnail and is not marked as live-added.
        Row row{std::move(picture), {}, false};
        const auto kept = RowOf(row.picture.id);
        // A picture already on the page keeps its thumbnail only while its saved name is
        // unchanged; otherwise it shows the badge until SetThumbnail arrives. RowOf scans every
        // old row, so building a page of n rows costs up to n×n comparisons.
        if (kept &&
            FieldText(rows_[static_cast<std::size_t>(*kept)].picture.savedName) == FieldText(row.picture.savedName))
            row.thumbnail = rows_[static_cast<std::size_t>(*kept)].thumbnail;
        rows.push_back(std::move(row));
    }
    // The rows are built before the reset because RowOf still reads the old rows_ at that point.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void PicturePageModel::Clear()
{
    beginResetModel();
    rows_.clear();
    // shrink_to_fit releases the page's storage, thumbnails included, instead of only emptying it.
    rows_.shrink_to_fit();
    endResetModel();
}

int PicturePageModel::Append(const PictureRecord& picture, QImage thumbnail)
{
    const int row = Count();
    beginInsertRows({}, row, row);
    // Appended rows are marked as live-added, which chooses the LiveAdd tooltip labels.
    rows_.push_back({picture, std::move(thumbnail), true});
    endInsertRows();
    return row;
}

void PicturePageModel::RemovePictureRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void PicturePageModel::SetThumbnail(int row, QImage thumbnail)
{
    if (row < 0 || row >= Count())
        return;
    rows_[static_cast<std::size_t>(row)].thumbnail = std::move(thumbnail);
    // Only ThumbnailRole is named, but the range covers every column so both views repaint the
    // whole row.
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1), {ThumbnailRole});
}

void PicturePageModel::UpdatePicture(const PictureRecord& picture)
{
    const auto row = RowOf(picture.id);
    if (!row)
        return;
    rows_[static_cast<std::size_t>(*row)].picture = picture;
    emit dataChanged(index(*row, 0), index(*row, kColumnCount - 1));
}

bool PicturePageModel::HasThumbnail(int row) const
{
    // No range check here: the caller must pass a row from 0 to Count() - 1.
    return !rows_[static_cast<std::size_t>(row)].thumbnail.isNull();
}

std::optional<int> PicturePageModel::RowOf(std::uint32_t pictureId) const
{
    for (std::size_t row = 0; row < rows_.size(); ++row)
    {
        if (rows_[row].picture.id == pictureId)
            return static_cast<int>(row);
    }
    return std::nullopt;
}

bool PicturePageModel::AllChecked() const
{
    // An empty page never counts as all checked, so the header box stays clear when there are no
    // rows.
    return !rows_.empty() &&
           std::all_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.picture.state == kPictureChecked; });
}

int PicturePageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int PicturePageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PicturePageModel::DisplayText(const Row& row, int column) const
{
    const PictureRecord& picture = row.picture;
    switch (column)
    {
    case kNameColumn:
        return FromUtf8(FieldText(picture.fileName));
    case kSizeColumn:
        return FromUtf8(PictureSizeText(picture.size));
    case kTypeColumn:
        return PictureKindLabel(picture.type, picture.frames);
    case kCreatedColumn:
        return FromUtf8(PictureTimeText(picture.fileDate));
    case kDownloadedColumn:
        return FromUtf8(PictureTimeText(picture.downloadTime));
    case kNotesColumn:
        // Runs of tabs and line breaks in stored notes would push the text out of its single line.
        return FromUtf8(FieldText(picture.notes)).simplified();
    default:
        return QString();
    }
}

QVariant PicturePageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || index.column() >= kColumnCount)
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role)
    {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayText(row, index.column());
    case Qt::ToolTipRole:
        return FromUtf8(PictureTooltip(row.picture, row.liveAdded ? TooltipLabels::LiveAdd : TooltipLabels::Page));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(kAlignments[index.column()]);
    // CheckStateRole is answered only for the check column, as a standard check state; CheckedRole
    // gives the same fact as a bool for any column.
    case Qt::CheckStateRole:
        if (index.column() != kCheckColumn)
            return {};
        return row.picture.state == kPictureChecked ? Qt::Checked : Qt::Unchecked;
    case PictureIdRole:
        return QVariant::fromValue(row.picture.id);
    case LinkRole:
        return FromUtf8(PictureLinkText(row.picture));
    case ThumbnailRole:
        return QVariant::fromValue(row.thumbnail);
    case BadgeRole:
        return QVariant::fromValue(Badge(row.picture.type, row.picture.frames));
    case CheckedRole:
        return row.picture.state == kPictureChecked;
    default:
        return {};
    }
}

QVariant PicturePageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return tr(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kAlignments[section]);
    // Only the sorted column gets a description, which gives its direction in words for a screen
    // reader.
    if (role == Qt::AccessibleDescriptionRole && section == sortedColumn_)
        return sortedAscending_ ? tr("Sorted ascending") : tr("Sorted descending");
    return {};
}

void PicturePageModel::ShowSortedColumn(int column, bool ascending)
{
    const int before = sortedColumn_;
    // Keys outside the columns set the marked column to -1, so no section is described.
    sortedColumn_ = column >= 0 && column < kColumnCount ? column : -1;
    sortedAscending_ = ascending;
    // Both the old and the new section are signalled so the old one loses its description; -1 is
    // skipped. Example: going from 2 to -1 signals only section 2.
    for (const int section : {before, sortedColumn_})
    {
        if (section >= 0)
            emit headerDataChanged(Qt::Horizontal, section, section);
    }
}

Qt::ItemFlags PicturePageModel::flags(const QModelIndex& index) const
{
    // Items are selectable but carry no edit or user-check flag, so checks change only through the
    // list view's writer.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QImage PicturePageModel::Badge(int pictureType, int frames)
{
    // Cached by resource and shared by every model for the life of the program; an empty image is
    // cached as well when a resource yields no thumbnail.
    static std::map<int, QImage> badges;
    // An animated PNG takes the APNG badge, every other kind takes its type's resource, and 0
    // means no badge.
    const int resource = pictureType == kKindPng && frames > 1 ? kApngBadgeResource : ThumbResourceForType(pictureType);
    if (resource == 0)
        return {};
    auto found = badges.find(resource);
    if (found == badges.end())
    {
        Thumbnailer maker;
        // The bitmap is converted to a QImage within the same block, while maker is still alive.
        const ThumbnailBitmap* thumb = maker.MakeThumbnailFromResource(resource);
        found = badges.emplace(resource, thumb != nullptr ? BgraImage(thumb->bitmap) : QImage()).first;
    }
    return found->second;
}

} // namespace fotorake
