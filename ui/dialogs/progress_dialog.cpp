/*
 * Builds every progress dialog from a Kind that fixes the dialog id, title, group caption, counter
 * labels and bar type. The four factories supply the known kinds. A job calls SetTotal first,
 * which resets the counts and the cancel flag, and then SetDone and CountItem as it works. The
 * dialog hides itself once done reaches total. Cancel and Escape reach reject, which only sets the
 * atomic flag the job polls through Cancelled, so the dialog stays up until the job ends.
 */
#include "ui/dialogs/progress_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/progress_bar.h"

namespace fotorake
{

ProgressDialog::Kind ProgressDialog::Running(const QString& caption)
{
    // Running has no counters and uses the standard QProgressBar.
    return {361, caption, {}, {}, false};
}

ProgressDialog::Kind ProgressDialog::PauseLoad()
{
    return {358,
            tr("Loading paused links..."),
            tr("Loading..."),
            {tr("Total links:"), tr("Filtered:"), tr("Valid:")},
            true};
}

ProgressDialog::Kind ProgressDialog::Maintenance()
{
    return {362,
            tr("Maintaining database..."),
            tr("Maintaining..."),
            {tr("Total items:"), tr("Finished:"), tr("Removed:")},
            true};
}

ProgressDialog::Kind ProgressDialog::Searching()
{
    return {360,
            tr("Searching pictures..."),
            tr("Searching..."),
            {tr("Total pictures:"), tr("No match:"), tr("Match:")},
            true};
}

namespace
{
QLabel* CounterField(QWidget* parent, int id, const QString& label)
{
    auto* field = new QLabel(QStringLiteral("0"), parent);
    field->setObjectName(QStringLiteral("c%1").arg(id));
    field->setAccessibleName(label);
    return field;
}
} // namespace

ProgressDialog::ProgressDialog(const Kind& kind, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d%1").arg(kind.dialogId));
    setWindowTitle(kind.caption);
    setWindowModality(Qt::ApplicationModal);

    auto* group = new QGroupBox(kind.group, this);
    auto* groupLayout = new QVBoxLayout(group);
    // Counters are built only when there are exactly three labels. Otherwise totalLabel_ stays
    // null, and SetTotal and CountItem skip the counters.
    if (kind.counterLabels.size() == 3)
    {
        auto* counters = new QFormLayout;
        totalLabel_ = CounterField(group, 1131, kind.counterLabels[0]);
        label1132_ = CounterField(group, 1132, kind.counterLabels[1]);
        label1133_ = CounterField(group, 1133, kind.counterLabels[2]);
        counters->addRow(kind.counterLabels[0], totalLabel_);
        counters->addRow(kind.counterLabels[1], label1132_);
        counters->addRow(kind.counterLabels[2], label1133_);
        groupLayout->addLayout(counters);
    }
    QWidget* barWidget = nullptr;
    if (kind.selfDrawnBar)
    {
        xBar_ = new ProgressBar(group);
        xBar_->SetShowText(false);
        barWidget = xBar_;
    }
    else
    {
        bar_ = new QProgressBar(group);
        bar_->setRange(0, 100);
        barWidget = bar_;
    }
    barWidget->setObjectName(QStringLiteral("c1130"));
    barWidget->setAccessibleName(tr("Progress"));
    groupLayout->addWidget(barWidget);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("c2"));
    // Not auto-default, so Enter never presses it.
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void ProgressDialog::SetTotal(qint64 total)
{
    total_ = total;
    done_ = 0;
    counter1132_ = 0;
    counter1133_ = 0;
    // Clearing the flag here lets the same dialog serve another run.
    cancelled_ = false;
    if (totalLabel_ != nullptr)
    {
        totalLabel_->setText(QString::number(total));
        label1132_->setText(QStringLiteral("0"));
        label1133_->setText(QStringLiteral("0"));
    }
    SetBar(0);
}

void ProgressDialog::SetDone(qint64 done)
{
    done_ = done;
    // Total 40 and done 10 give 10 × 100 / 40 = 25. A total of zero or less keeps the bar at 0.
    SetBar(total_ <= 0 ? 0 : static_cast<int>(done_ * 100 / total_));
    // With a total of zero or less, even a done count of 0 hides the dialog.
    if (done_ >= total_)
        hide();
}

void ProgressDialog::CountItem(bool second)
{
    if (totalLabel_ == nullptr)
        return;
    qint64& counter = second ? counter1133_ : counter1132_;
    ++counter;
    (second ? label1133_ : label1132_)->setText(QString::number(counter));
}

int ProgressDialog::BarPosition() const
{
    // Exactly one of the two bars exists, as chosen in the constructor.
    return xBar_ != nullptr ? xBar_->Pos() : bar_->value();
}

void ProgressDialog::SetBar(int position)
{
    if (xBar_ != nullptr)
        xBar_->SetPos(position);
    else
        bar_->setValue(position);
}

void ProgressDialog::reject()
{
    // Does not call QDialog::reject, so the dialog stays open until the job sees Cancelled and
    // ends.
    cancelled_ = true;
}

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter are swallowed, so they cannot trigger any button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace fotorake
