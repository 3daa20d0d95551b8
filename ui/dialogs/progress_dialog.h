#pragma once

#include <atomic>

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;

namespace fotorake
{

class ProgressBar;

// One design for the progress dialogs: a group box, a bar and Cancel, and for three of them a total and
// two counters. Cancel and Escape only raise the flag that the job tests, from any thread; Enter does
// nothing; the dialog hides itself when the count reaches the total.
class ProgressDialog final : public QDialog
{
    Q_OBJECT
public:
    struct Kind
    {
        int dialogId;
        QString caption;
        QString group;
        QStringList counterLabels; // the total's label, then the counters 1132 and 1133; empty for none
        bool selfDrawnBar;
    };
    static Kind Running(const QString& caption);
    static Kind PauseLoad();
    static Kind Maintenance();
    static Kind Searching();

    ProgressDialog(const Kind& kind, QWidget* parent);

    void SetTotal(qint64 total);
    // Sets the count done and moves the bar to done × 100 ÷ total.
    void SetDone(qint64 done);
    // Adds one to counter 1132 (second = false) or 1133 (second = true).
    void CountItem(bool second);

    [[nodiscard]] bool Cancelled() const { return cancelled_.load(); }
    [[nodiscard]] int BarPosition() const;
    [[nodiscard]] qint64 Counter(bool second) const { return second ? counter1133_ : counter1132_; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetBar(int position);

    qint64 total_ = 0;
    qint64 done_ = 0;
    qint64 counter1132_ = 0;
    qint64 counter1133_ = 0;
    std::atomic<bool> cancelled_ = false;
    ProgressBar* xBar_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* label1132_ = nullptr;
    QLabel* label1133_ = nullptr;
};

} // namespace fotorake
