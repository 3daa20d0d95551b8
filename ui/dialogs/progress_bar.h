#pragma once

#include <utility>

#include <QColor>
#include <QWidget>

namespace fotorake
{

// The self-drawn progress bar: the fill in the highlight colour, the rest in the window colour, and
// its text drawn twice so that it reads in inverse colours where the bar has passed.
class ProgressBar final : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Returns the previous position. The bar is drawn again at once, but only when its fill changes.
    int SetPos(int position);
    // A range whose lower bound is not below the upper draws no fill. Returns the previous range.
    std::pair<int, int> SetRange(int lower, int upper);
    [[nodiscard]] int Pos() const { return look_.position; }
    void SetShowText(bool show);

    [[nodiscard]] QSize sizeHint() const override;

    // Paints a bar into any painter: the Monitor view's rows use the same drawing.
    struct Look
    {
        int lower = 0;
        int upper = 100;
        int position = 0;
        bool showText = true;
        QString text;
        QColor bar; // an invalid colour stands for the palette's
        QColor background;
        QColor textColor;
    };
    static void Paint(QPainter& painter, const QRect& rect, const Look& look, const QPalette& palette,
                      const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int FillWidth() const;

    Look look_;
    int lastFill_ = -1;
};

} // namespace fotorake
