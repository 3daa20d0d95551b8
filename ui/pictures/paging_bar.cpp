/*
 * A paging bar built from a table of four buttons, each with a command id, a tooltip and a drawn
 * arrow icon. A click emits pageCommand with that id, and Enter in the page field emits goToPage
 * with the number typed. The page field sits between the backward and forward pairs, followed by
 * read-only page and picture counts. ShowCounts writes all three numbers and enables each pair of
 * buttons only when a move in that direction is possible.
 */
#include "ui/pictures/paging_bar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace fotorake
{

namespace
{
// One row of the button table: the id sent with pageCommand, the untranslated tip, and the arrow
// shape.
struct PagingButton
{
    int command;
    const char* tip;
    int arrows; // one or two triangles
    bool forward;
};

// Order matters. The constructor lays the buttons out in this order, and Button finds them in
// buttons_ by the same index.
constexpr PagingButton kButtons[4] = {
    {1076, QT_TRANSLATE_NOOP("PagingBar", "Moves to first page"), 2, false},
    {1068, QT_TRANSLATE_NOOP("PagingBar", "Moves to previous page"), 1, false},
    {1069, QT_TRANSLATE_NOOP("PagingBar", "Moves to next page"), 1, true},
    {1070, QT_TRANSLATE_NOOP("PagingBar", "Moves to last page"), 2, true},
};

// Drawn in the bar's text colour, so the arrows follow a dark desktop theme; the disabled look is the
// style's own.
QIcon ArrowIcon(const PagingButton& button, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Two arrows are 6 wide starting at x 2, spanning 2 to 14. One arrow is 8 wide starting at x
    // 4, spanning 4 to 12. Either way the shape is centred in the 16-pixel icon, and the two
    // arrows just touch.
    const int width = button.arrows == 2 ? 6 : 8;
    const int start = button.arrows == 2 ? 2 : 4;
    for (int arrow = 0; arrow < button.arrows; ++arrow)
    {
        const qreal left = start + arrow * width;
        QPainterPath path;
        // A forward triangle has its base on the left at x left and its tip at x left plus width,
        // y 8. A backward triangle mirrors it.
        if (button.forward)
        {
            path.moveTo(left, 3);
            path.lineTo(left + width, 8);
            path.lineTo(left, 13);
        }
        else
        {
            path.moveTo(left + width, 3);
            path.lineTo(left, 8);
            path.lineTo(left + width, 13);
        }
        path.closeSubpath();
        painter.drawPath(path);
    }
    return QIcon(pixmap);
}

// A read-only box that takes no focus, so Tab skips it. Its object name is c followed by the id.
QLineEdit* CountField(QWidget* parent, int id, const QString& tip)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("c%1").arg(id));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setToolTip(tip);
    field->setAccessibleName(tip);
    field->setMaximumWidth(80);
    return field;
}
} // namespace

PagingBar::PagingBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("c1071"));
    setAccessibleName(tr("Pages"));
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    for (int index = 0; index < 4; ++index)
    {
        const PagingButton& shape = kButtons[index];
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("c%1").arg(shape.command));
        button->setToolTip(tr(shape.tip));
        button->setAccessibleName(tr(shape.tip));
        // The icon is drawn once from the palette at construction, so a later palette change does
        // not recolour it.
        button->setIcon(ArrowIcon(shape, palette().color(QPalette::ButtonText)));
        button->setAutoRaise(true);
        button->setFixedSize(22, 22);
        // The command is captured by value, so each button emits its own id.
        connect(button, &QToolButton::clicked, this, [this, command = shape.command] { emit pageCommand(command); });
        buttons_[index] = button;
        layout->addWidget(button);
        // After the previous button (index 1) the page label and field are inserted, giving the
        // order first, previous, page field, next, last.
        if (index == 1)
        {
            auto* label = new QLabel(tr("Page:"), this);
            pageField_ = new QLineEdit(this);
            pageField_->setObjectName(QStringLiteral("c1017"));
            pageField_->setToolTip(tr("Moves to specified page"));
            pageField_->setAccessibleName(tr("Moves to specified page"));
            pageField_->setMaxLength(7);
            // Only digits are accepted, at most 7 of them, and empty text is allowed.
            pageField_->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), pageField_));
            pageField_->setMaximumWidth(70);
            label->setBuddy(pageField_);
            layout->addWidget(label);
            layout->addWidget(pageField_);
            connect(pageField_, &QLineEdit::returnPressed, this,
                    [this] { emit goToPage(pageField_->text().left(7).toLongLong()); });
        }
    }
    pageCount_ = CountField(this, 1073, tr("Total pages"));
    pictureCount_ = CountField(this, 1072, tr("Total pictures"));
    auto* pagesLabel = new QLabel(tr("Pages:"), this);
    pagesLabel->setBuddy(pageCount_);
    auto* picturesLabel = new QLabel(tr("Pictures:"), this);
    picturesLabel->setBuddy(pictureCount_);
    layout->addSpacing(8);
    layout->addWidget(pagesLabel);
    layout->addWidget(pageCount_);
    layout->addWidget(picturesLabel);
    layout->addWidget(pictureCount_);
    layout->addStretch(1);
    // This shows page 0 of 1. Since 0 is not above 1 the back pair starts disabled, and since 0 <
    // 1 the next and last buttons start enabled.
    ShowCounts(0, 1, 0);
}

void PagingBar::ShowCounts(qint64 currentPage, qint64 pageCount, qint64 pictureCount)
{
    pageField_->setText(QString::number(currentPage));
    pageCount_->setText(QString::number(pageCount));
    pictureCount_->setText(QString::number(pictureCount));
    // For example, page 1 of 3 disables the back pair and enables the forward pair, page 3 of 3 is
    // the reverse, and page 1 of 1 disables all four.
    const bool canGoBack = currentPage > 1;
    const bool canGoOn = currentPage < pageCount;
    // All four ids are in kButtons, so Button does not return null here.
    Button(1076)->setEnabled(canGoBack);
    Button(1068)->setEnabled(canGoBack);
    Button(1069)->setEnabled(canGoOn);
    Button(1070)->setEnabled(canGoOn);
}

QToolButton* PagingBar::Button(int command) const
{
    for (int index = 0; index < 4; ++index)
    {
        if (kButtons[index].command == command)
            return buttons_[index];
    }
    // An id outside the table yields nullptr.
    return nullptr;
}

} // namespace fotorake
