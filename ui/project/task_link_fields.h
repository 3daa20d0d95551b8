#pragma once

#include <cstdint>

#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QWidget;
class QGridLayout;

namespace fotorake
{

// The followed-links fields of a task, shared by the site-options editor and the wizard's second page:
// levels (three choices, the count enabled only for "This page and"), the script switch, and where
// followed pages and pictures may lie.
struct TaskLinkFields
{
    QGroupBox* levelBox = nullptr;
    QButtonGroup* levels = nullptr;
    QLineEdit* count = nullptr;
    QCheckBox* scripts = nullptr;
    QGroupBox* pageBox = nullptr;
    QButtonGroup* pageScope = nullptr;
    QGroupBox* pictureBox = nullptr;
    QButtonGroup* pictureScope = nullptr;

    // Group titles differ between the editor and the wizard.
    TaskLinkFields(QWidget* parent, const QString& levelTitle, const QString& pageTitle, const QString& pictureTitle);

    // 0 → "This page only", -1 → "All levels", n > 0 → "This page and" with n; any other value leaves
    // the choice, and the count keeps its text unless a count is shown.
    void ShowLevels(std::int32_t levels);
    // The levels chosen; fallback when no choice is made.
    [[nodiscard]] std::int32_t ChosenLevels(std::int32_t fallback) const;
    void UpdateCountEnabled();
};

} // namespace fotorake
