/*
 * A "Savings" group box with two read-only, selectable value labels. Refresh counts look-alike
 * groups when a library is given, reads the savings for the picture folder, and writes the results
 * into the labels.
 */
#include "ui/run/report_savings_box.h"

#include <QFormLayout>
#include <QLabel>

#include "library/project_report.h"
#include "library/similar_pictures.h"

namespace fotorake
{

namespace
{
// Plain-text format keeps figures from being read as rich text. Tab focus, together with
// selectable text, lets keyboard users reach and copy the value.
QLabel* Value(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    label->setAccessibleName(accessibleName);
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    label->setFocusPolicy(Qt::TabFocus);
    return label;
}
} // namespace

ReportSavingsBox::ReportSavingsBox(QWidget* parent)
    : QGroupBox(tr("Savings"), parent),
      bandwidthSaved_(Value(QStringLiteral("BandwidthSaved"), tr("Bandwidth Saved:"), this)),
      similarGroups_(Value(QStringLiteral("SimilarGroups"), tr("Similar Groups:"), this))
{
    setObjectName(QStringLiteral("ReportSavingsBox"));
    auto* form = new QFormLayout(this);
    form->addRow(tr("Bandwidth Saved:"), bandwidthSaved_);
    form->addRow(tr("Similar Groups:"), similarGroups_);
}

void ReportSavingsBox::Refresh(const std::filesystem::path& pictureFolder, const PictureLibrary* pictures)
{
    // Only hashes already kept are grouped, so no thumbnail is decoded on the GUI thread.
    const auto groups = pictures != nullptr ? std::optional<std::int64_t>(CountSimilarGroups(*pictures)) : std::nullopt;
    const ReportSavings savings = ReadReportSavings(pictureFolder, groups);
    bandwidthSaved_->setText(QString::fromStdString(savings.bandwidthSaved));
    // When ReadReportSavings gives no group count, as when no library was passed, the label is
    // left blank.
    similarGroups_->setText(savings.similarGroups ? QString::number(*savings.similarGroups) : QString());
}

} // namespace fotorake
