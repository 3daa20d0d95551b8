#pragma once

#include <array>

#include <QWidget>

#include "engine/not_taken_reason.h"
#include "ui/dialogs/dialog_seams.h"

class QGroupBox;
class QLabel;

namespace fotorake
{

class PictureLibrary;
class ProjectSession;
class Prompter;
class ReportFiguresPanel;
class ReportSavingsBox;
struct RunFigures;

// The Report tab: the project's name on a caption strip, how many pictures it holds, their size and
// when the project was made, charts of its figures and its error log as a table; "Error Log" writes the report page and
// opens it in the browser. After a run, the links that run did not take, counted by reason.
class ReportView final : public QWidget
{
    Q_OBJECT
public:
    ReportView(ProjectSession& session, const PictureLibrary* pictures, Prompter& prompter, UrlOpener openUrl,
               QWidget* parent = nullptr);

    // Reads the figures again from the open project.
    void RefreshReport();
    // "Error Log": the page written into the picture folder, then opened.
    void ShowErrorLog();
    [[nodiscard]] ReportFiguresPanel* Figures() const { return figures_; }

    // The counts of the run that ended, by reason; shown until the next run ends.
    void ShowLinksNotTaken(const RunFigures& figures);

private:
    ProjectSession& session_;
    const PictureLibrary* pictures_;
    Prompter& prompter_;
    UrlOpener openUrl_;
    QLabel* caption_;
    QLabel* totalPictures_;
    QLabel* totalSize_;
    QLabel* created_;
    QGroupBox* notTakenBox_;
    std::array<QLabel*, kNotTakenReasons> notTaken_{};
    QLabel* notTakenTotal_;
    ReportFiguresPanel* figures_;
    ReportSavingsBox* savings_ = nullptr;
};

} // namespace fotorake
