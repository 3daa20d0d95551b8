#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace fotorake
{

// The bar under a picture list: first, previous, next and last page, the page field (Enter goes to the
// page typed), the page count and the picture count.
class PagingBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 24;

    explicit PagingBar(QWidget* parent = nullptr);

    // The three fields, and the buttons that can move from the current page.
    void ShowCounts(qint64 currentPage, qint64 pageCount, qint64 pictureCount);
    [[nodiscard]] QToolButton* Button(int command) const;
    [[nodiscard]] QLineEdit* PageField() const { return pageField_; }

signals:
    // 1076 first, 1068 previous, 1069 next, 1070 last.
    void pageCommand(int command);
    // Enter in the page field: the number typed (0 when nothing).
    void goToPage(qint64 page);

private:
    QToolButton* buttons_[4] = {};
    QLineEdit* pageField_ = nullptr;
    QLineEdit* pageCount_ = nullptr;
    QLineEdit* pictureCount_ = nullptr;
};

} // namespace fotorake
