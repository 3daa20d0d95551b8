/*
 * A label that stands in for a picture view, naming the selected task as text ("All tasks" for id
 * 0); clearing pictures blanks the text.
 */
#include "ui/placeholder_view.h"

PlaceholderView::PlaceholderView(const QString& name, QWidget* parent) : QLabel(parent)
{
    setAccessibleName(name);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    ClearPictures();
}

void PlaceholderView::SelectTask(std::uint32_t taskId, bool)
{
    taskId_ = static_cast<std::int32_t>(taskId);
    setText(taskId == 0 ? tr("All tasks") : tr("Task %1").arg(taskId));
}

void PlaceholderView::ClearPictures()
{
    clear();
}
