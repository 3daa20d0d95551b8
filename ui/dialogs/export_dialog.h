#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QDialog>

#include "library/picture_export.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace fotorake
{

// "Export Pictures": where to and how the library's pictures leave it under readable names. Only the
// choices; the export itself runs after the dialog closes.
class ExportDialog final : public QDialog
{
    Q_OBJECT
public:
    // Answers a folder chosen from `start`; nothing for Cancel.
    using FolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString& start)>;

    // taskId: the task the Pictures view shows (0: every task), offered as a choice.
    ExportDialog(std::int32_t taskId, const QString& startFolder, FolderChooser chooseFolder,
                 QWidget* parent = nullptr);

    // The choices made; the folder as typed.
    [[nodiscard]] ExportOptions Options() const;

    void accept() override;

private:
    void ChooseFolder();

    std::int32_t taskId_;
    FolderChooser chooseFolder_;
    QLineEdit* folder_;
    QCheckBox* taskOnly_;
    QCheckBox* checkedOnly_;
    QComboBox* layout_;
    QComboBox* naming_;
    QComboBox* metadata_;
    QCheckBox* hardLinks_;
};

} // namespace fotorake
