#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "library/similar_pictures.h"
#include "ui/app/background_work.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace fotorake
{

class ThumbnailLoader;
struct FrameServices;

// The Similar Pictures view: the library's pictures that look alike, in groups of which the first is the
// best copy, with a distance control and "Keep best, check the rest". Grouping (and making the look hashes
// still missing) runs in the background; a newer request drops the result of an older one.
class SimilarPicturesView final : public QWidget
{
    Q_OBJECT
public:
    explicit SimilarPicturesView(FrameServices& services, QWidget* parent = nullptr);
    ~SimilarPicturesView() override;

    // The library changed (pictures added, deleted, checked, another project): the groups shown and any
    // grouping under way are dropped; the groups are made again shortly when the view is shown, else when
    // the frame next shows it.
    void PicturesChanged();
    // Groups the library's pictures at the distance chosen.
    void Regroup();
    // Checks every picture of each group but its best, and unchecks the best.
    void KeepBestCheckRest();

    [[nodiscard]] QTreeWidget* Groups() const { return groups_; }
    [[nodiscard]] QSpinBox* Distance() const { return distance_; }
    [[nodiscard]] QPushButton* KeepBestButton() const { return keepBest_; }
    [[nodiscard]] QLabel* Status() const { return status_; }
    // The picture ids shown, group by group, best first.
    [[nodiscard]] std::vector<std::vector<std::uint32_t>> ShownGroups() const;
    // True while a grouping is under way.
    [[nodiscard]] bool Busy() const { return busy_; }

signals:
    // A grouping's result is shown: the number of groups.
    void groupsShown(int groupCount);
    // The user chose a picture (double-click or Enter) to make it the window's current picture.
    void pictureChosen(quint32 pictureId);
    // Check marks were written to the library.
    void picturesChecked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class GroupingProgress;

    void ShowResult(std::optional<SimilarPictures> similar);
    void ShowProgress();
    void LoadThumbnails();
    void OnThumbnailLoaded(int row, quint32 pictureId, const QImage& thumbnail);
    void ChooseItem(QTreeWidgetItem* item);
    void UpdateEnables();

    FrameServices& services_;
    QSpinBox* distance_;
    QPushButton* keepBest_;
    QLabel* status_;
    QTreeWidget* groups_;
    ThumbnailLoader* loader_ = nullptr;
    std::optional<SimilarPictures> similar_;
    struct PictureItem
    {
        QTreeWidgetItem* item;
        std::size_t picture; // into similar_->pictures
    };
    std::vector<PictureItem> pictureItems_; // the thumbnail loader's rows
    std::shared_ptr<GroupingProgress> progress_;
    QTimer progressTimer_;
    // Changes arrive in bursts (a run adding pictures); one grouping follows them.
    QTimer changeTimer_;
    bool busy_ = false;
    BackgroundWork work_{1}; // last: its jobs use the members above and end before they go
};

} // namespace fotorake
