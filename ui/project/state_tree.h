#pragma once

#include <map>

#include "ui/project/label_tree.h"

namespace fotorake
{

// The task tree: each task's item shows its state image (0 ticked box, 1 crossed box, 2 signal light
// while it takes part in a run, 3 unused green dot) and the root the folder (4). Clicking the icon of an
// enabled or disabled task, or Space on it, toggles the task. The image set follows the background: a
// dark base colour gets the dark set.
class StateTree final : public LabelTree
{
    Q_OBJECT
public:
    enum Image
    {
        kEnabled = 0,
        kDisabled = 1,
        kRunning = 2,
        kUnused = 3,
        kFolder = 4,
    };

    explicit StateTree(QWidget* parent = nullptr);

    QTreeWidgetItem* InsertRoot(const QString& text, int image);
    // None when the key is 0 or already used.
    QTreeWidgetItem* InsertStateItem(quint32 key, const QString& text, QTreeWidgetItem* parent, int image);
    void SetImage(QTreeWidgetItem* item, int image);
    void Toggle(QTreeWidgetItem* item);
    [[nodiscard]] static int ImageOf(const QTreeWidgetItem* item);
    void SetAllStates(int image); // enable all, disable all: running tasks keep their image
    void MarkRunning();
    void ClearRunning();
    void DeleteItem(QTreeWidgetItem* item);
    void ClearTree();

    [[nodiscard]] bool DarkImages() const { return dark_; }

signals:
    void stateChanged(qint64 id, int oldImage, int newImage);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ChooseImageSet();
    void ShowImage(QTreeWidgetItem* item, int image);
    [[nodiscard]] bool OnIcon(const QTreeWidgetItem* item, const QPoint& pos) const;

    std::map<quint32, QTreeWidgetItem*> stateItems_;
    bool dark_ = false;
};

} // namespace fotorake
