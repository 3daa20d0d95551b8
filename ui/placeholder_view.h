#pragma once

#include <QLabel>

#include "ui/picture_view_port.h"

// A picture view that shows which task it would list, until the thumbnail and detail views take its place.
class PlaceholderView final : public QLabel, public PictureViewPort
{
public:
    explicit PlaceholderView(const QString& name, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void SelectTask(std::uint32_t taskId, bool force) override;
    void RefreshPictures() override {}
    void ClearPictures() override;
    [[nodiscard]] std::int32_t TaskFilter() const override { return taskId_; }
    [[nodiscard]] std::optional<std::uint32_t> CurrentPictureId() const override { return std::nullopt; }
    void SelectPicture(std::uint32_t) override {}

private:
    std::int32_t taskId_ = 0;
};
