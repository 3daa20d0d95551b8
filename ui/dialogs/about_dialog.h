#pragma once

#include <QDialog>

namespace fotorake
{

// The About box: a frameless popup with the banner and the version; any click closes it.
class AboutDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace fotorake
