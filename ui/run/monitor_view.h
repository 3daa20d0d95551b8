#pragma once

#include <map>

#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace fotorake
{

class RunMonitor;
struct RunSample;

// The Monitor view: one row per connection under the root "Connections", each a bar with its worker's
// status, and below it the panel of run counters, kilobytes, speed and elapsed time, read from the run
// monitor once a second while a run goes on.
class MonitorView final : public QWidget
{
    Q_OBJECT
public:
    // The most rows a run gets, however many connections are asked for.
    static constexpr int kMaxRows = 50;

    explicit MonitorView(const RunMonitor& monitor, QWidget* parent = nullptr);

    // A run was launched with this many connections: its rows and the once-a-second panel updates.
    void BeginRun(int connections);
    // The rows go; the panel shows the run's final figures and keeps them.
    void EndRun();
    void SetConnectionStatus(int connection, const QString& text, int percent);
    // The value field of a control ("c1018"), for the panel's readers.
    [[nodiscard]] QString FieldText(int control) const;
    [[nodiscard]] int RowCount() const;
    [[nodiscard]] QTreeView* Tree() const { return tree_; }

    // Formats a sample into the panel's twelve value fields.
    void ShowSample(const RunSample& sample);

private:
    QFrame* BuildPanel();

    const RunMonitor& monitor_;
    QTreeView* tree_;
    QStandardItemModel* model_;
    QStandardItem* root_;
    std::map<int, QLabel*> fields_;
    QTimer sampleTimer_;
};

} // namespace fotorake
