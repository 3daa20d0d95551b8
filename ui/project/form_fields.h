#pragma once

#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace fotorake
{
class ProfileList;

// Builders for the fields the editors and dialogs share. Every control gets the object name "c<id>" and
// its label as accessible name.

[[nodiscard]] QLineEdit* TextField(QWidget* parent, int id, const QString& label, int maxLength);
[[nodiscard]] QLineEdit* PasswordField(QWidget* parent, int id, const QString& label, int maxLength);
// Digits only, at most the given count of them.
[[nodiscard]] QLineEdit* DigitsField(QWidget* parent, int id, const QString& label, int digits);
[[nodiscard]] QCheckBox* CheckField(QWidget* parent, int id, const QString& text);
// Radio buttons with consecutive ids from firstId, their index as the group's id; none chosen at first.
[[nodiscard]] QButtonGroup* RadioGroup(QGroupBox* box, int firstId, const QStringList& texts);
// Chooses the button of that index; an index outside the group chooses none.
void ChooseRadio(QButtonGroup* group, int index);
// The value of a text field, empty giving 0.
[[nodiscard]] qint64 FieldNumber(const QLineEdit* field);

// The password dialogs' shape: the icon of that resource id beside the form, OK and Cancel below. Cancel
// rejects; the caller connects OK to its own check.
QDialogButtonBox* IconFormLayout(QDialog* dialog, int iconId, QFormLayout* form);

// A multi-line text field that refuses typing or pasting past its limit.
class LimitedTextEdit final : public QPlainTextEdit
{
public:
    LimitedTextEdit(QWidget* parent, int id, const QString& label, int maxLength);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    [[nodiscard]] bool Fits(const QString& inserted) const;

    int maxLength_;
};

// The profile choice of a task: every profile from the second on, id as item data. A task's own choice
// begins with "Every picture" (id 0), so that no ready profile is taken without being picked.
enum class ProfileChoice
{
    ProfilesOnly,
    WithEveryPicture,
};
void FillProfileChoice(QComboBox* combo, const ProfileList& profiles,
                       ProfileChoice choice = ProfileChoice::ProfilesOnly);
// The selected entry's id; 0 when none is selected.
[[nodiscard]] std::int32_t ChosenProfile(const QComboBox* combo);
// Selects the entry of that id; false (selection unchanged) when there is none.
bool ChooseProfile(QComboBox* combo, std::int32_t id);

} // namespace fotorake
