/*
 * Shows the library's similar pictures as a tree, with group heads and their picture rows beneath.
 * Regroup runs FindSimilarPictures on BackgroundWork with a GroupingProgress that a 200 ms timer
 * reads for the status text. A later Supersede makes that progress report cancelled, and the older
 * result is dropped. ShowResult rebuilds the tree from the SimilarPictures it keeps, records each
 * row in pictureItems_ and hands those rows to the ThumbnailLoader, whose results find their item
 * again by row and picture id. PicturesChanged discards everything and, when the view is visible,
 * starts a 300 ms single-shot timer so that a burst of changes leads to one Regroup.
 */
#include "ui/pictures/similar_pictures_view.h"

#include <algorithm>
#include <atomic>

#include <QBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "library/library_context.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/system_options.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "ui/main/frame_library_context.h"
#include "ui/main/frame_services.h"
#include "ui/pictures/picture_texts.h"
#include "ui/pictures/thumbnail_loader.h"

namespace fotorake
{

namespace
{
// Column order of the tree. kColumnCount is the number of columns, used when setting up the header
// and in column loops.
enum Column
{
    kPictureColumn,
    kPixelsColumn,
    kBytesColumn,
    kStoredNameColumn,
    kMarkColumn,
    kColumnCount,
};

// Item data role that holds the picture id on picture rows. Group heads lack it, which is how
// ChooseItem tells the two kinds apart.
constexpr int kPictureIdRole = Qt::UserRole + 1;

QString FromField(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

// Counts what the grouping has done for the progress text, and cancels it once a newer request came.
// Advanced on the pool's thread, read on the GUI thread.
class SimilarPicturesView::GroupingProgress final : public Progress
{
public:
    GroupingProgress(const BackgroundWork& work, std::uint64_t generation) : work_(work), generation_(generation) {}

    // A new total restarts the count; the text argument is not used.
    void Begin(std::string_view, std::int64_t total) override
    {
        total_ = total;
        done_ = 0;
    }
    void Advance(std::int64_t done) override { done_ = done; }
    // Reports cancelled as soon as work_ has moved past this progress's generation, so the
    // grouping can stop early.
    [[nodiscard]] bool IsCancelled() const override { return !work_.IsCurrent(generation_); }

    [[nodiscard]] std::int64_t Done() const { return done_; }
    [[nodiscard]] std::int64_t Total() const { return total_; }

private:
    const BackgroundWork& work_;
    const std::uint64_t generation_;
    // These are atomic because Advance runs on the pool's thread while ShowProgress reads them on
    // the GUI thread.
    std::atomic<std::int64_t> done_ = 0;
    std::atomic<std::int64_t> total_ = 0;
};

SimilarPicturesView::SimilarPicturesView(FrameServices& services, QWidget* parent)
    : QWidget(parent), services_(services), distance_(new QSpinBox(this)),
      keepBest_(new QPushButton(tr("&Keep best, check the rest"), this)), status_(new QLabel(this)),
      groups_(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("SimilarView"));
    setAccessibleName(tr("Similar Pictures"));

    auto* distanceLabel = new QLabel(tr("&Distance:"), this);
    distanceLabel->setBuddy(distance_);
    distance_->setObjectName(QStringLiteral("SimilarDistance"));
    distance_->setAccessibleName(tr("Distance"));
    distance_->setRange(0, kMaxSimilarDistance);
    distance_->setValue(kDefaultSimilarDistance);
    distance_->setToolTip(tr("How many of the 64 bits of two pictures' look may differ for them to be alike"));
    keepBest_->setObjectName(QStringLiteral("KeepBestCheckRest"));
    keepBest_->setAccessibleName(tr("Keep best, check the rest"));
    keepBest_->setToolTip(tr("Checks every picture but the best of its group, so that the commands on checked "
                             "pictures act on the extra copies"));
    status_->setObjectName(QStringLiteral("SimilarStatus"));
    status_->setAccessibleName(tr("Similar pictures status"));
    status_->setTextFormat(Qt::PlainText);

    groups_->setObjectName(QStringLiteral("SimilarGroups"));
    groups_->setAccessibleName(tr("Similar picture groups"));
    groups_->setColumnCount(kColumnCount);
    groups_->setHeaderLabels({tr("Picture"), tr("Pixels"), tr("Size"), tr("Stored name"), tr("Best")});
    // Root decoration gives the group heads an expander. Rows may differ in height, since picture
    // rows get thumbnail icons and heads do not.
    groups_->setRootIsDecorated(true);
    groups_->setUniformRowHeights(false);
    groups_->setSelectionMode(QAbstractItemView::SingleSelection);
    groups_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groups_->header()->setStretchLastSection(false);
    groups_->header()->setSectionResizeMode(kPictureColumn, QHeaderView::Stretch);
    // The filter turns Return and Enter in the tree into a choice of the current item.
    groups_->installEventFilter(this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(distanceLabel);
    controls->addWidget(distance_);
    controls->addWidget(keepBest_);
    controls->addWidget(status_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(groups_, 1);
    setFocusProxy(groups_);

    // No loader is made without a library, so every use of loader_ checks for null.
    if (services_.pictures != nullptr)
    {
        loader_ = new ThumbnailLoader(*services_.pictures, this);
        connect(loader_, &ThumbnailLoader::thumbnailLoaded, this, &SimilarPicturesView::OnThumbnailLoaded);
    }
    // Each distance change regroups at once, and Regroup stops any pending change timer.
    connect(distance_, &QSpinBox::valueChanged, this, &SimilarPicturesView::Regroup);
    connect(keepBest_, &QPushButton::clicked, this, &SimilarPicturesView::KeepBestCheckRest);
    connect(groups_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ChooseItem(item); });
    progressTimer_.setInterval(200);
    connect(&progressTimer_, &QTimer::timeout, this, &SimilarPicturesView::ShowProgress);
    changeTimer_.setSingleShot(true);
    changeTimer_.setInterval(300);
    connect(&changeTimer_, &QTimer::timeout, this, &SimilarPicturesView::Regroup);
    UpdateEnables();
}

SimilarPicturesView::~SimilarPicturesView()
{
    // The loader's jobs end before the items they load for.
    delete loader_;
}

void SimilarPicturesView::PicturesChanged()
{
    // Superseding first makes a running grouping report cancelled and drops its result.
    work_.Supersede();
    if (loader_ != nullptr)
        loader_->Cancel();
    // Groups of an older library must not be acted on: their ids may name other pictures now.
    similar_.reset();
    pictureItems_.clear();
    groups_->clear();
    // When the view is hidden, busy_ stays false and no timer starts, so no grouping runs until
    // Regroup is called.
    busy_ = isVisible();
    status_->setText(busy_ ? tr("Comparing pictures...") : QString());
    UpdateEnables();
    // A running timer is not restarted, so steady changes regroup 300 ms after the first of them.
    // For example, changes at 0, 100 and 250 ms regroup once at 300 ms.
    if (busy_ && !changeTimer_.isActive())
        changeTimer_.start();
}

void SimilarPicturesView::Regroup()
{
    // A direct call also stops the pending change timer, so the same change is not grouped twice.
    changeTimer_.stop();
    if (loader_ != nullptr)
        loader_->Cancel();
    // The new generation marks this request, and the progress object below compares against it to
    // learn when it has been superseded.
    const std::uint64_t generation = work_.Supersede();
    if (services_.pictures == nullptr)
    {
        // Without a library, an empty result is shown at once and no work is queued.
        ShowResult(std::nullopt);
        return;
    }
    busy_ = true;
    // The job captures the shared_ptr by value, so the progress outlives progress_.reset() in
    // ShowResult while the job still runs.
    progress_ = std::make_shared<GroupingProgress>(work_, generation);
    status_->setText(tr("Comparing pictures..."));
    progressTimer_.start();
    UpdateEnables();
    PictureLibrary& library = *services_.pictures;
    const int distance = distance_->value();
    work_.Run(
        [&library, distance, progress = progress_]
        {
            // The recorded pairs are read with the groups, so both come from the same moment of the library.
            const std::vector<KnownPair> pairs = KnownPreviewPairs(library);
            return FindSimilarPictures(library, distance, pairs, *progress);
        },
        [this](std::optional<SimilarPictures> similar) { ShowResult(std::move(similar)); });
}

// Nothing is shown until the grouping has set a total, so the plain "Comparing pictures..." text
// stays until then.
void SimilarPicturesView::ShowProgress()
{
    if (!busy_ || !progress_ || progress_->Total() == 0)
        return;
    status_->setText(tr("Comparing pictures... %1 of %2").arg(progress_->Done()).arg(progress_->Total()));
}

// Rebuilding drops every item, so the current picture's id is read first and the row with the same
// id is made current again if it is still there.
void SimilarPicturesView::ShowResult(std::optional<SimilarPictures> similar)
{
    busy_ = false;
    progressTimer_.stop();
    progress_.reset();
    const auto selected =
        groups_->currentItem() != nullptr ? groups_->currentItem()->data(0, kPictureIdRole) : QVariant();
    groups_->clear();
    pictureItems_.clear();
    similar_ = std::move(similar);
    // A missing result gives no groups; the status below tells the cases apart.
    const int groupCount = similar_ ? static_cast<int>(similar_->groups.size()) : 0;
    QFont bestFont = groups_->font();
    bestFont.setBold(true);
    for (int g = 0; g < groupCount; ++g)
    {
        const auto& group = similar_->groups[static_cast<std::size_t>(g)];
        auto* head = new QTreeWidgetItem(groups_);
        // Groups are numbered from 1, so the third group, holding 4 pictures, reads "Group 3: 4
        // pictures".
        head->setText(kPictureColumn, tr("Group %1: %n pictures", nullptr, static_cast<int>(group.size())).arg(g + 1));
        head->setFirstColumnSpanned(true);
        // Heads are enabled but not selectable, so the selection, and with it Enter, only reaches
        // picture rows.
        head->setFlags(Qt::ItemIsEnabled);
        for (std::size_t rank = 0; rank < group.size(); ++rank)
        {
            // A group holds indexes into similar_->pictures, not ids. The picture at rank 0 is
            // marked Best and set in bold.
            const PictureRecord& picture = similar_->pictures[group[rank]];
            auto* item = new QTreeWidgetItem(head);
            item->setData(0, kPictureIdRole, picture.id);
            item->setText(kPictureColumn, FromField(FieldText(picture.fileName)));
            item->setText(kPixelsColumn, QStringLiteral("%1 × %2").arg(picture.width).arg(picture.height));
            item->setText(kBytesColumn, QString::fromStdString(PictureSizeText(picture.size)));
            item->setToolTip(kBytesColumn, tr("%n bytes", nullptr, picture.size));
            item->setText(kStoredNameColumn, FromField(FieldText(picture.savedName)));
            QStringList marks;
            if (rank == 0)
                marks << tr("Best");
            if (picture.state == kPictureChecked)
                marks << tr("Checked");
            item->setText(kMarkColumn, marks.join(QStringLiteral(", ")));
            if (rank == 0)
            {
                for (int column = 0; column < kColumnCount; ++column)
                    item->setFont(column, bestFont);
            }
            // The push order gives the row numbers handed to the thumbnail loader, so
            // pictureItems_[row] finds the item again.
            pictureItems_.push_back({item, group[rank]});
            if (selected.isValid() && selected.toUInt() == picture.id)
                groups_->setCurrentItem(item);
        }
    }
    groups_->expandAll();
    for (int column = kPixelsColumn; column < kColumnCount; ++column)
        groups_->resizeColumnToContents(column);
    // The cases are tried in this order: no library, no result (reported as not enough memory), no
    // groups, then the group count.
    if (services_.pictures == nullptr)
        status_->setText(tr("No picture database"));
    else if (!similar_)
        status_->setText(tr("Not enough memory to compare the pictures"));
    else if (groupCount == 0)
        status_->setText(tr("No similar pictures"));
    else
        status_->setText(tr("%n groups of similar pictures", nullptr, groupCount));
    UpdateEnables();
    LoadThumbnails();
    emit groupsShown(groupCount);
}

void SimilarPicturesView::LoadThumbnails()
{
    if (loader_ == nullptr || pictureItems_.empty())
        return;
    const SystemOptions& options = services_.options;
    // Option sizes are held to 20..1000, and thumbnails 10 pixels smaller are asked for. For
    // example, a width of 90 gives icons and thumbnails 80 pixels wide.
    const int width = static_cast<int>(std::clamp<std::int64_t>(options.thumbWidth, 20, 1000));
    const int height = static_cast<int>(std::clamp<std::int64_t>(options.thumbHeight, 20, 1000));
    groups_->setIconSize(QSize(width - 10, height - 10));
    std::vector<ThumbnailLoader::Job> jobs;
    jobs.reserve(pictureItems_.size());
    // Each job's row is its index in pictureItems_, and the job holds its own copy of the picture
    // record.
    for (std::size_t row = 0; row < pictureItems_.size(); ++row)
        jobs.push_back({static_cast<int>(row), similar_->pictures[pictureItems_[row].picture]});
    loader_->StartPage(jobs, {services_.session.PictureFolder(), width - 10, height - 10});
}

void SimilarPicturesView::OnThumbnailLoaded(int row, quint32 pictureId, const QImage& thumbnail)
{
    // Both the row and the picture id are checked, so a result whose row now holds another picture
    // is ignored. A null image leaves the row without an icon.
    if (row < 0 || static_cast<std::size_t>(row) >= pictureItems_.size())
        return;
    QTreeWidgetItem* item = pictureItems_[static_cast<std::size_t>(row)].item;
    if (item->data(0, kPictureIdRole).toUInt() == pictureId && !thumbnail.isNull())
        item->setIcon(kPictureColumn, QIcon(QPixmap::fromImage(thumbnail)));
}

void SimilarPicturesView::KeepBestCheckRest()
{
    // Nothing is done while a grouping runs or without groups, since the held indexes must match
    // the shown result.
    if (!similar_ || similar_->groups.empty() || services_.pictures == nullptr || busy_)
        return;
    NoProgress progress;
    LibraryContext context = FrameLibraryContext(services_, progress);
    const KeepBestResult result = CheckAllButBest(context, *similar_);
    // A failed write is reported once, and picturesChecked and the regroup follow either way.
    if (result.failed > 0)
        services_.prompter.ShowMessage(tr("Can't write the picture database.").toStdString());
    emit picturesChecked();
    // Regrouping refreshes the Checked marks, which were read when the groups were made.
    Regroup();
}

void SimilarPicturesView::ChooseItem(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    // Group heads carry no id, so choosing one emits nothing.
    const QVariant id = item->data(0, kPictureIdRole);
    if (id.isValid())
        emit pictureChosen(id.toUInt());
}

bool SimilarPicturesView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == groups_ && event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            ChooseItem(groups_->currentItem());
            // The key is consumed here, so the tree does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SimilarPicturesView::UpdateEnables()
{
    // The button is enabled only with a finished, non-empty result, matching the checks in
    // KeepBestCheckRest.
    keepBest_->setEnabled(!busy_ && similar_ && !similar_->groups.empty());
}

// Reads the ids back from the tree items rather than from similar_, so the result matches the
// screen: each top-level head is a group and its children are the pictures in shown order.
std::vector<std::vector<std::uint32_t>> SimilarPicturesView::ShownGroups() const
{
    std::vector<std::vector<std::uint32_t>> shown;
    for (int g = 0; g < groups_->topLevelItemCount(); ++g)
    {
        const QTreeWidgetItem* head = groups_->topLevelItem(g);
        std::vector<std::uint32_t>& ids = shown.emplace_back();
        for (int i = 0; i < head->childCount(); ++i)
            ids.push_back(head->child(i)->data(0, kPictureIdRole).toUInt());
    }
    return shown;
}

} // namespace fotorake
