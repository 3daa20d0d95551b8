#pragma once

#include <QTabBar>

namespace fotorake
{

// The main area's tab bar: the active tab's label in a serif face, bold and italic, the others in a
// plain sans-serif face, so the active view stands out.
class MainTabBar final : public QTabBar
{
    Q_OBJECT
public:
    explicit MainTabBar(QWidget* parent = nullptr);

    [[nodiscard]] static QFont ActiveFont(const QFont& base);
    [[nodiscard]] static QFont InactiveFont(const QFont& base);

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace fotorake
