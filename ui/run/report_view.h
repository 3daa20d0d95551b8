#pragma once

#include <QWidget>

#include "ui/dialogs/dialog_seams.h"

class PictureLibrary;
class ProjectSession;
class Prompter;
class QLabel;

// The Report tab: the project's name on a caption strip, how many pictures it holds, their size and
// when the project was made; "Error Log" writes the report page and opens it in the browser.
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

private:
    ProjectSession& session_;
    const PictureLibrary* pictures_;
    Prompter& prompter_;
    UrlOpener openUrl_;
    QLabel* caption_;
    QLabel* totalPictures_;
    QLabel* totalSize_;
    QLabel* created_;
};
