/*
 * Builds the form controls the editors and dialogs share, plus helpers that read and set them.
 * Every builder goes through Named, which sets the object name from the id and the accessible name
 * from the label with its '&' mnemonic markers removed. Radio groups, the password dialog layout,
 * a length-limited plain text editor and profile combo boxes complete the set. The combo helpers
 * keep each profile's id as item data, which ChosenProfile and ChooseProfile read back.
 */
#include "ui/project/form_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "model/profile_list.h"
#include "platform/text_field.h"
#include "ui/app/resources.h"

namespace fotorake
{

namespace
{
template <typename Widget> Widget* Named(Widget* widget, int id, const QString& label)
{
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    QString name = label;
    // The label is copied first because remove() changes the string in place; "&Name" becomes
    // "Name" for screen readers while the shown label keeps its mnemonic.
    widget->setAccessibleName(name.remove(QLatin1Char('&')));
    return widget;
}
} // namespace

QLineEdit* TextField(QWidget* parent, int id, const QString& label, int maxLength)
{
    auto* field = Named(new QLineEdit(parent), id, label);
    field->setMaxLength(maxLength);
    return field;
}

QLineEdit* PasswordField(QWidget* parent, int id, const QString& label, int maxLength)
{
    QLineEdit* field = TextField(parent, id, label, maxLength);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QDialogButtonBox* IconFormLayout(QDialog* dialog, int iconId, QFormLayout* form)
{
    auto* icon = new QLabel(dialog);
    icon->setPixmap(ResourceIcon(iconId).pixmap(32, 32));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    // Stretch factor 1 gives the form all spare width, while the icon keeps its size at the top.
    top->addLayout(form, 1);
    // The outer layout is installed on the dialog, which then owns the nested layouts and every
    // widget in them.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addWidget(buttons);
    return buttons;
}

QLineEdit* DigitsField(QWidget* parent, int id, const QString& label, int digits)
{
    // The validator holds typing to the digit count; a longer stored value is still shown whole.
    auto* field = Named(new QLineEdit(parent), id, label);
    // For 6 digits the pattern is [0-9]{0,6}: "123456" is accepted, a seventh digit is refused,
    // and an empty field stays acceptable.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), field));
    return field;
}

QCheckBox* CheckField(QWidget* parent, int id, const QString& text)
{
    return Named(new QCheckBox(text, parent), id, text);
}

QButtonGroup* RadioGroup(QGroupBox* box, int firstId, const QStringList& texts)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int index = 0; index < texts.size(); ++index)
    {
        auto* radio = Named(new QRadioButton(texts[index], box), firstId + index, texts[index]);
        // Group ids count from 0, while object names count from firstId: with firstId 1000 the
        // third button is named "c1002" and has group id 2.
        group->addButton(radio, index);
        layout->addWidget(radio);
    }
    return group;
}

void ChooseRadio(QButtonGroup* group, int index)
{
    // button() gives null for an id not in the group, such as -1, which leads to the clearing path
    // below.
    if (QAbstractButton* button = group->button(index); button != nullptr)
    {
        button->setChecked(true);
        return;
    }
    // An exclusive group never lets its last button go, so none is chosen by lifting exclusivity.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

qint64 FieldNumber(const QLineEdit* field)
{
    // toLongLong returns 0 for any text it cannot parse, not only for empty text, and reports no
    // error here.
    return field->text().toLongLong();
}

LimitedTextEdit::LimitedTextEdit(QWidget* parent, int id, const QString& label, int maxLength)
    : QPlainTextEdit(parent), maxLength_(maxLength)
{
    Named(this, id, label);
    // Tab moves focus instead of inserting a tab character, so the field steps like the
    // single-line ones in a form.
    setTabChangesFocus(true);
}

bool LimitedTextEdit::Fits(const QString& inserted) const
{
    const qsizetype selected = textCursor().selectedText().size();
    // Counts the length after the edit, where the selection is replaced by the insertion: limit
    // 10, 9 characters with 2 selected, inserting 3 gives 9 - 2 + 3 = 10, which fits.
    return toPlainText().size() - selected + inserted.size() <= maxLength_;
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    QString inserted = event->text();
    // Return and Enter are counted as one inserted newline, whatever text the key event carries.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        inserted = QStringLiteral("\n");
    const bool printable = !inserted.isEmpty() && (inserted.at(0).isPrint() || inserted == QStringLiteral("\n"));
    // Only keys that add text are checked, so deleting, moving and Ctrl shortcuts still work at
    // the limit; Ctrl+V still gets checked, because pasting goes through insertFromMimeData.
    if (printable && !(event->modifiers() & Qt::ControlModifier) && !Fits(inserted))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    // A paste or drop that would overflow is refused whole rather than cut to fit.
    if (source->hasText() && !Fits(source->text()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void FillProfileChoice(QComboBox* combo, const ProfileList& profiles, ProfileChoice choice)
{
    // Clearing first makes a repeated fill replace the entries instead of appending to them.
    combo->clear();
    if (choice == ProfileChoice::WithEveryPicture)
        combo->addItem(QCoreApplication::translate("FormFields", "Every picture (no profile)"), 0);
    const auto records = profiles.Records();
    for (std::size_t index = 1; index < records.size(); ++index)
    {
        // FieldText gives the stored name as a view, which is read as UTF-8.
        const std::string_view name = FieldText(records[index].name);
        combo->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), records[index].id);
    }
}

std::int32_t ChosenProfile(const QComboBox* combo)
{
    // currentData is read only when an entry is selected; with index -1 the result is 0, the same
    // id the "Every picture" entry carries.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

bool ChooseProfile(QComboBox* combo, std::int32_t id)
{
    // findData compares item data, so the lookup is by profile id, not by position or name.
    const int index = combo->findData(id);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

} // namespace fotorake
