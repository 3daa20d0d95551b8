#pragma once

#include <QWidget>

#include "ui/dialogs/dialog_seams.h"

class QTableWidget;

namespace fotorake
{

class BarChart;
class ErrorLogView;
struct ErrorLogTable;
struct ProjectFigures;

// The Report view's figures as pictures: charts of pictures and bytes by kind, by site and by day, the
// largest pictures, the errors by kind, and the error log as a table.
class ReportFiguresPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportFiguresPanel(UrlOpener openUrl, QWidget* parent = nullptr);

    void ShowFigures(const ProjectFigures& figures, const ErrorLogTable& log);

    [[nodiscard]] BarChart* KindChart() const { return byKind_; }
    [[nodiscard]] BarChart* SiteChart() const { return bySite_; }
    [[nodiscard]] BarChart* DayChart() const { return byDay_; }
    [[nodiscard]] BarChart* ErrorChart() const { return byError_; }
    [[nodiscard]] QTableWidget* Largest() const { return largest_; }
    [[nodiscard]] ErrorLogView* Log() const { return log_; }

private:
    BarChart* byKind_;
    BarChart* bySite_;
    BarChart* byDay_;
    BarChart* byError_;
    QTableWidget* largest_;
    ErrorLogView* log_;
};

// "1.5 MB", "12 KB", "300 bytes": a byte count as the report shows it.
[[nodiscard]] QString ByteCountText(std::int64_t bytes);

} // namespace fotorake
