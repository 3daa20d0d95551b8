/*
 * The Report tab's widget. The constructor builds the caption strip, the totals grid, a hidden box
 * of links not taken, the savings box and the figures panel, placing all but the caption in a
 * scroll area, then fills them once through RefreshReport. RefreshReport reads every figure again
 * from the session's project and picture folder and from the optional library; a null library
 * counts as an empty picture list with no similar groups. ShowErrorLog writes the report page and
 * opens it. ShowLinksNotTaken fills the per-reason counts and reveals their box.
 */
#include "ui/run/report_view.h"

#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/run_counters.h"
#include "library/error_log_table.h"
#include "library/project_figures.h"
#include "library/project_report.h"
#include "library/similar_pictures.h"
#include "model/picture_folder.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "platform/prompter.h"
#include "ui/run/report_figures_panel.h"
#include "ui/run/report_savings_box.h"

namespace fotorake
{

namespace
{
// Plain-text format, so names and figures from the project are never read as rich text.
QLabel* FieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The control number becomes the object name "c<control>". The not-taken fields pass 0 and are
// renamed right after.
QLabel* ValueField(int control, const QString& name, QWidget* parent)
{
    auto* value = FieldLabel(QString(), parent);
    value->setObjectName(QStringLiteral("c%1").arg(control));
    value->setAccessibleName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    value->setFocusPolicy(Qt::TabFocus);
    return value;
}

// One label per reason. A value outside the listed cases falls through to an empty label.
QString NotTakenText(NotTakenReason reason)
{
    switch (reason)
    {
    case NotTakenReason::Kind:
        return ReportView::tr("Not a kind the profile takes:");
    case NotTakenReason::Profile:
        return ReportView::tr("Outside the profile's limits:");
    case NotTakenReason::Scope:
        return ReportView::tr("Outside the page or picture scope:");
    case NotTakenReason::Filter:
        return ReportView::tr("Excluded by a filter:");
    case NotTakenReason::Robots:
        return ReportView::tr("Refused by robots.txt:");
    case NotTakenReason::Duplicate:
        return ReportView::tr("Duplicates:");
    case NotTakenReason::Level:
        return ReportView::tr("Deeper than the levels:");
    case NotTakenReason::Harvested:
        return ReportView::tr("Harvested by an earlier run:");
    case NotTakenReason::Preview:
        return ReportView::tr("Previews of stored originals:");
    }
    return {};
}
} // namespace

ReportView::ReportView(ProjectSession& session, const PictureLibrary* pictures, Prompter& prompter, UrlOpener openUrl,
                       QWidget* parent)
    : QWidget(parent), session_(session), pictures_(pictures), prompter_(prompter), openUrl_(std::move(openUrl)),
      caption_(ValueField(1036, tr("Project"), this)), totalPictures_(ValueField(1042, tr("Total Pictures:"), this)),
      totalSize_(ValueField(1039, tr("Total Size:"), this)), created_(ValueField(1040, tr("Create:"), this))
{
    setObjectName(QStringLiteral("ReportView"));
    setAccessibleName(tr("Report"));
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    // A label paints its background role only with auto-fill on, which gives the caption its
    // button-coloured strip.
    caption_->setAutoFillBackground(true);
    caption_->setBackgroundRole(QPalette::Button);
    caption_->setForegroundRole(QPalette::ButtonText);
    caption_->setContentsMargins(6, 4, 6, 4);

    auto* errorLog = new QPushButton(tr("Error Log"), this);
    errorLog->setObjectName(QStringLiteral("c1140"));
    connect(errorLog, &QPushButton::clicked, this, &ReportView::ShowErrorLog);

    auto* grid = new QGridLayout;
    grid->addWidget(FieldLabel(tr("Total Pictures:"), this), 0, 0);
    grid->addWidget(totalPictures_, 0, 1);
    grid->addWidget(FieldLabel(tr("Total Size:"), this), 1, 0);
    grid->addWidget(totalSize_, 1, 1);
    grid->addWidget(FieldLabel(tr("Create:"), this), 2, 0);
    grid->addWidget(created_, 2, 1);
    grid->addWidget(errorLog, 3, 0);
    grid->setColumnStretch(2, 1);

    notTakenBox_ = new QGroupBox(tr("Links not taken in the last run"), this);
    notTakenBox_->setObjectName(QStringLiteral("NotTakenBox"));
    auto* reasons = new QFormLayout(notTakenBox_);
    // Each index is cast straight to NotTakenReason, so reasons must run from 0 to
    // kNotTakenReasons - 1. ShowLinksNotTaken relies on the same index order in figures.notTaken.
    for (std::size_t index = 0; index < kNotTakenReasons; ++index)
    {
        const auto reason = static_cast<NotTakenReason>(index);
        const QString text = NotTakenText(reason);
        notTaken_[index] = ValueField(0, text, notTakenBox_);
        // The name is copied by data and size, so it need not be null-terminated.
        notTaken_[index]->setObjectName(QStringLiteral("NotTaken_") +
                                        QString::fromLatin1(NotTakenReasonName(reason).data(),
                                                            static_cast<qsizetype>(NotTakenReasonName(reason).size())));
        reasons->addRow(FieldLabel(text, notTakenBox_), notTaken_[index]);
    }
    notTakenTotal_ = ValueField(0, tr("Total:"), notTakenBox_);
    notTakenTotal_->setObjectName(QStringLiteral("NotTaken_total"));
    reasons->addRow(FieldLabel(tr("Total:"), notTakenBox_), notTakenTotal_);
    notTakenBox_->hide(); // until a run has ended

    // The charts and the log need more height than a window may have: the figures scroll below the caption.
    auto* scrolled = new QWidget;
    // The content widget has no parent until setWidget hands it to the scroll area.
    auto* content = new QVBoxLayout(scrolled);
    content->addLayout(grid);
    content->addWidget(notTakenBox_, 0, Qt::AlignLeft);
    savings_ = new ReportSavingsBox(scrolled);
    content->addWidget(savings_, 0, Qt::AlignLeft);
    figures_ = new ReportFiguresPanel(openUrl_, scrolled);
    // The minimum height keeps the charts and log readable; the scroll area supplies the room when
    // the window is shorter.
    figures_->setMinimumHeight(600);
    content->addWidget(figures_, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ReportScroll"));
    scroll->setWidget(scrolled);
    // With widgetResizable on, the content follows the scroll area's width and scrolls only
    // vertically once it outgrows the height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(scroll, 1);
    // Filled at once, so the tab never shows empty fields.
    RefreshReport();
}

void ReportView::RefreshReport()
{
    // A static empty list, so the reference passed to the report and figure functions stays valid
    // when there is no library.
    static const PictureRecordList kNoPictures;
    const ReportFields fields =
        fotorake::RefreshReport(session_.Project(), pictures_ != nullptr ? pictures_->PictureList() : kNoPictures);
    caption_->setText(QString::fromStdString(fields.projectName));
    totalPictures_->setText(QString::fromStdString(fields.totalPictures));
    totalSize_->setText(QString::fromStdString(fields.totalSize));
    created_->setText(QString::fromStdString(fields.created));
    const std::filesystem::path folder = session_.PictureFolder();
    // With no picture folder, no log file is read, and the figures and log view get an empty
    // table.
    const ErrorLogTable log = folder.empty() ? ErrorLogTable{} : ReadErrorLog(folder / kErrorLogFile);
    figures_->ShowFigures(ComputeProjectFigures(pictures_ != nullptr ? pictures_->PictureList() : kNoPictures, log),
                          log);
    savings_->Refresh(session_.PictureFolder(), pictures_);
}

// Similar groups are counted as in the savings box. A WriteReport result of 0 counts as failure: a
// message is shown and nothing is opened.
void ReportView::ShowErrorLog()
{
    const std::filesystem::path folder = session_.PictureFolder();
    const auto groups =
        pictures_ != nullptr ? std::optional<std::int64_t>(CountSimilarGroups(*pictures_)) : std::nullopt;
    if (WriteReport(session_.Project(), folder, groups) == 0)
    {
        prompter_.ShowMessage(kReportFailedMessage);
        return;
    }
    openUrl_(QUrl::fromLocalFile(QString::fromStdString((folder / kReportFileName).string())));
}

void ReportView::ShowLinksNotTaken(const RunFigures& figures)
{
    // The total is the sum of the counts shown, kept in 64 bits.
    std::int64_t total = 0;
    for (std::size_t index = 0; index < kNotTakenReasons; ++index)
    {
        notTaken_[index]->setText(QString::number(figures.notTaken[index]));
        total += figures.notTaken[index];
    }
    notTakenTotal_->setText(QString::number(total));
    // The box stays visible from the first run's end onward; only the numbers change on later
    // calls.
    notTakenBox_->show();
}

} // namespace fotorake
