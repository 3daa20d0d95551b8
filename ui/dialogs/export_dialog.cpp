/*
 * Builds the Export Pictures dialog and reads its choices back as ExportOptions. The constructor
 * lays out a folder field with a Browse button, three combo boxes and three check boxes. Browse
 * asks the injected chooser for a folder, and OK runs through the accept override, which refuses
 * an empty folder. Options turns the widgets' state into options once the dialog has been
 * accepted.
 */
#include "ui/dialogs/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fotorake
{

namespace
{
// Makes a combo box with the given object name and entries; filling the empty box selects the
// first entry.
QComboBox* Choices(QWidget* parent, const char* name, const QStringList& texts)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(texts);
    return combo;
}

// Makes an unchecked check box with the given object name and text.
QCheckBox* Check(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
} // namespace

// taskId is kept so that Options can hand it back, but only while "Only the task shown" is ticked.
ExportDialog::ExportDialog(std::int32_t taskId, const QString& startFolder, FolderChooser chooseFolder, QWidget* parent)
    : QDialog(parent), taskId_(taskId), chooseFolder_(std::move(chooseFolder))
{
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(tr("Export Pictures"));

    folder_ = new QLineEdit(startFolder, this);
    folder_->setObjectName(QStringLiteral("exportFolder"));
    folder_->setAccessibleName(tr("Folder"));
    auto* browse = new QPushButton(tr("&Browse..."), this);
    browse->setObjectName(QStringLiteral("exportBrowse"));
    connect(browse, &QPushButton::clicked, this, &ExportDialog::ChooseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);

    // The order of the entries is the order of the enums.
    layout_ = Choices(this, "exportLayout",
                      {tr("By site and folder, as on the site"), tr("A folder per task"), tr("All in one folder")});
    naming_ = Choices(this, "exportNaming", {tr("The name on the site"), tr("The notes"), tr("The stored name")});
    metadata_ = Choices(this, "exportMetadata",
                        {tr("None"), tr("JSON file beside each picture"), tr("XMP sidecar (digiKam, darktable)")});
    taskOnly_ = Check(this, "exportTaskOnly", tr("Only the &task shown"));
    // With taskId 0 (every task shown), the box stays unticked and greyed out, so Options always
    // yields 0; any other id starts ticked.
    taskOnly_->setEnabled(taskId_ != 0);
    taskOnly_->setChecked(taskId_ != 0);
    checkedOnly_ = Check(this, "exportCheckedOnly", tr("Only &checked pictures"));
    hardLinks_ = Check(this, "exportHardLinks", tr("&Hard links instead of copies (same file system only)"));

    auto* form = new QFormLayout;
    // A row of a layout gets no buddy from addRow: the label is given one, so its key reaches the field.
    auto* folderLabel = new QLabel(tr("&Folder:"), this);
    folderLabel->setBuddy(folder_);
    form->addRow(folderLabel, folderRow);
    form->addRow(tr("&Layout:"), layout_);
    form->addRow(tr("&Names:"), naming_);
    form->addRow(tr("&Metadata:"), metadata_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the OK button's text changes; its accepted signal still goes to the accept override
    // below, not straight to QDialog.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Export"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(taskOnly_);
    layout->addWidget(checkedOnly_);
    layout->addWidget(hardLinks_);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

ExportOptions ExportDialog::Options() const
{
    ExportOptions options;
    // Whitespace around the typed folder is dropped, which matches the check in accept.
    options.folder = folder_->text().trimmed().toStdString();
    // E.g. taskId 7 with the box ticked gives 7; with it unticked, 0 means every task.
    options.taskId = taskOnly_->isChecked() ? taskId_ : 0;
    options.checkedOnly = checkedOnly_->isChecked();
    // The combos are filled in the constructor and never empty, so each index is 0 to 2.
    options.layout = static_cast<ExportLayout>(layout_->currentIndex());
    options.naming = static_cast<ExportNaming>(naming_->currentIndex());
    options.metadata = static_cast<ExportMetadata>(metadata_->currentIndex());
    options.hardLinks = hardLinks_->isChecked();
    return options;
}

void ExportDialog::accept()
{
    // Without a folder the export would go to wherever the program was started.
    if (folder_->text().trimmed().isEmpty())
    {
        // Focus goes back to the field and the dialog stays open, so exec() returns Accepted only
        // when a folder has been given.
        folder_->setFocus();
        return;
    }
    QDialog::accept();
}

void ExportDialog::ChooseFolder()
{
    // The field's text is the starting point; on Cancel the field is left as it was.
    if (const std::optional<QString> chosen = chooseFolder_(this, folder_->text()))
        folder_->setText(*chosen);
}

} // namespace fotorake
