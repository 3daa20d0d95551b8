#pragma once

#include <QWidget>

namespace fotorake
{

// A caption bar: its text over a gradient that darkens from the button face on the right toward dark
// grey on the left.
class CaptionBar final : public QWidget
{
    Q_OBJECT
public:
    explicit CaptionBar(QWidget* parent = nullptr);

    void SetText(const QString& text);
    [[nodiscard]] QString Text() const { return text_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace fotorake
