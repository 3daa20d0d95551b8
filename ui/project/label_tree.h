#pragma once

#include <QTreeWidget>

namespace fotorake
{

// The behaviour the task and profile trees share: one column without a header, items carrying a
// record id, labels renamed in place (Enter ends, Escape cancels), and a right click that selects the
// item under it before asking for the context menu.
class LabelTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit LabelTree(QWidget* parent = nullptr);

    [[nodiscard]] static qint64 ItemId(const QTreeWidgetItem* item);
    static void SetItemId(QTreeWidgetItem* item, qint64 id);
    // Opens the label editor on the item; maxLength 0 leaves the text unlimited.
    void BeginRename(QTreeWidgetItem* item, int maxLength = 0);

signals:
    void labelEdited(qint64 id, const QString& text);
    void selectionMoved(qint64 oldId, qint64 newId);
    void menuRequested(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class LabelDelegate;
    LabelDelegate* delegate_;
};

} // namespace fotorake
