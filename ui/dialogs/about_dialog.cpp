/*
 * Builds the About box: a sunken banner and the version line, centred above a Close button, in a
 * layout fixed to its contents' size. Close rejects the dialog, while a left click that reaches
 * the dialog accepts it, so a caller of exec() can tell the two apart by the result.
 */
#include "ui/dialogs/about_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/resources.h"

namespace fotorake
{

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d100"));
    setWindowTitle(tr("About Fotorake"));
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("c372"));
    banner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The icon is drawn at 320×64 and the label is fixed to its size hint, so the banner keeps
    // that size.
    banner->setPixmap(ResourceIcon(372).pixmap(QSize(320, 64)));
    banner->setFixedSize(banner->sizeHint());
    banner->setAccessibleName(tr("Fotorake"));
    auto* version = new QLabel(tr("Fotorake Version 1.0.0"), this);
    version->setAccessibleName(version->text());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("AboutClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::mousePressEvent(QMouseEvent* event)
{
    // Only the left button closes the dialog; presses of other buttons are taken here and do
    // nothing.
    if (event->button() == Qt::LeftButton)
        accept();
}

} // namespace fotorake
