/*
 * Shows one library picture: read-only facts from its record, a thumbnail of its file, rows naming
 * the preview pairs it belongs to, and an editable notes field. The constructor looks the picture
 * up once and records in found_ whether it exists. The facts, the pair rows and the preview all
 * depend on that flag. accept writes the notes back only when the picture was found and the text
 * differs from what was first shown, and then closes the dialog whatever the outcome.
 */
#include "ui/dialogs/picture_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "library/library_context.h"
#include "library/picture_texts.h"
#include "library/preview_pair_texts.h"
#include "library/single_operations.h"
#include "model/picture_addresses.h"
#include "model/picture_library.h"
#include "picture/thumbnailer.h"
#include "platform/prompter.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "ui/app/bgra_image.h"
#include "ui/pictures/picture_kind_label.h"
#include "ui/project/form_fields.h"

namespace fotorake
{

namespace
{
QString FromUtf8(std::string_view text)
{
    // Reads the view's bytes as UTF-8 with an explicit length, so the view need not end in a null
    // character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A fact of the picture: read-only, so that it can still be selected and read out.
QLineEdit* FactField(QWidget* parent, int id, const QString& label, int width, const QString& text)
{
    QLineEdit* field = TextField(parent, id, label, width);
    field->setReadOnly(true);
    field->setText(text);
    // Moves the cursor to the start so that a long value shows its beginning rather than its end.
    field->setCursorPosition(0);
    return field;
}
} // namespace

PicturePropertiesDialog::PicturePropertiesDialog(LibraryContext& context, std::uint32_t pictureId, QWidget* parent)
    : QDialog(parent), context_(context), pictureId_(pictureId)
{
    setObjectName(QStringLiteral("d357"));
    const std::optional<PictureRecord> picture = context_.pictures.PictureList().FindById(pictureId_);
    found_ = picture.has_value();
    // A missing picture is shown through a default record, so the reads below still work. Their
    // empty or zero results are blanked through found_.
    const PictureRecord shown = picture.value_or(PictureRecord{});
    const std::string savedName(FieldText(shown.savedName));
    const std::string fileName(FieldText(shown.fileName));
    setWindowTitle(tr("Properties for %1").arg(FromUtf8(fileName)));

    auto* url = new LimitedTextEdit(this, 1118, tr("&URL:"), 256);
    url->setReadOnly(true);
    // The URL shown is cut to 256 characters, the same limit the edit is built with.
    url->setPlainText(FromUtf8(shown.referrer).left(256));
    // Three text lines plus a fixed margin; the notes box below copies this height.
    url->setFixedHeight(url->fontMetrics().lineSpacing() * 3 + 12);
    notes_ = new LimitedTextEdit(this, 1119, tr("&Notes:"), 256);
    notes_->setPlainText(FromUtf8(FieldText(shown.notes)));
    notes_->setFixedHeight(url->height());
    // The snapshot is taken from the edit rather than the record, so accept compares the edit's
    // text with what the same edit first held.
    shownNotes_ = notes_->toPlainText();

    // Numbers show blank, not 0, for a missing picture.
    auto number = [this](int value) { return found_ ? QString::number(value) : QString(); };
    auto* facts = new QFormLayout;
    // Stored names keep the backslash of their file format; shown, they take the path separator of this system.
    facts->addRow(tr("Sa&ve as:"), FactField(this, 1120, tr("Sa&ve as:"), 256,
                                             FromUtf8(savedName).replace(QLatin1Char('\\'), QLatin1Char('/'))));
    facts->addRow(tr("T&ype:"), FactField(this, 1121, tr("T&ype:"), 16, PictureKindLabel(shown.type, shown.frames)));
    facts->addRow(tr("S&ize:"),
                  FactField(this, 1128, tr("S&ize:"), 16, found_ ? FromUtf8(PictureSizeText(shown.size)) : QString()));
    facts->addRow(tr("Cr&eated:"), FactField(this, 1122, tr("Cr&eated:"), 32,
                                             found_ ? FromUtf8(PictureTimeText(shown.fileDate)) : QString()));
    facts->addRow(tr("&Loaded:"), FactField(this, 1123, tr("&Loaded:"), 32,
                                            found_ ? FromUtf8(PictureTimeText(shown.downloadTime)) : QString()));
    facts->addRow(tr("&Width:"), FactField(this, 1124, tr("&Width:"), 8, number(shown.width)));
    facts->addRow(tr("&Height:"), FactField(this, 1125, tr("&Height:"), 8, number(shown.height)));
    // One bit takes the singular; any other depth reads as, for example, "24 bits".
    facts->addRow(tr("Colour &depth:"), FactField(this, 1126, tr("Colour &depth:"), 16,
                                                  !found_            ? QString()
                                                  : shown.depth == 1 ? tr("1 bit")
                                                                     : tr("%1 bits").arg(shown.depth)));
    // The frame count has a place in the dialog; it is shown for the kinds the player animates beside GIF.
    if (found_ && ShowsFrameCount(shown.type, shown.frames))
        facts->addRow(tr("&Frames:"), FactField(this, 1127, tr("&Frames:"), 8, number(shown.frames)));
    else
        FactField(this, 1127, tr("Frames:"), 8, {})->hide();

    // The pair rows need the picture's stored name, so they are skipped when the picture is
    // missing.
    if (found_)
        AddPairRows(*facts, savedName);

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("c1129"));
    preview_->setAccessibleName(tr("Preview"));
    // The label keeps the size of the thumbnail bound, so the layout does not move whether or not
    // a preview loads.
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    if (found_)
        ShowPreview(savedName, fileName);

    auto* top = new QFormLayout;
    top->addRow(tr("&URL:"), url);
    top->addRow(tr("&Notes:"), notes_);
    auto* middle = new QHBoxLayout;
    // The preview sits top-aligned beside the facts, which take all the extra width.
    middle->addWidget(preview_, 0, Qt::AlignTop);
    middle->addLayout(facts, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PicturePropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(buttons);
    // Wide enough for a stored name and a page address on one line.
    setMinimumWidth(480);
}

void PicturePropertiesDialog::AddPairRows(QFormLayout& facts, const std::string& savedName)
{
    // Loads the stored address data from the picture folder each time. PreviewPairTexts then gives
    // one text per pair involving savedName, checking names against the current picture list
    // through the lambda.
    PictureAddresses addresses;
    addresses.Load(context_.pictureFolder);
    const PictureRecordList& list = context_.pictures.PictureList();
    const std::vector<std::string> texts =
        PreviewPairTexts(addresses.StoredPreviewPairs(), savedName,
                         [&list](std::string_view name) { return FileNameInList(list, name); });
    // Field ids run on from kFirstPairFieldId: with two pairs, the rows get 1130 and 1131.
    int id = kFirstPairFieldId;
    for (const std::string& text : texts)
        facts.addRow(tr("Pair:"), FactField(this, id++, tr("Pair:"), 256, FromUtf8(text)));
}

void PicturePropertiesDialog::ShowPreview(const std::string& savedName, const std::string& fileName)
{
    const auto file = StoredNameToPath(context_.pictureFolder, savedName);
    // With no path for the stored name the preview stays empty, as it does when no thumbnail can
    // be made.
    if (!file)
        return;
    Thumbnailer maker;
    // The thumbnail is bounded by the preview label's fixed size.
    maker.maxWidth = kPreviewWidth;
    maker.maxHeight = kPreviewHeight;
    if (const ThumbnailBitmap* thumbnail = maker.MakeThumbnail(*file, fileName); thumbnail != nullptr)
        preview_->setPixmap(QPixmap::fromImage(BgraImage(thumbnail->bitmap)));
}

void PicturePropertiesDialog::accept()
{
    const QString notes = notes_->toPlainText();
    // Only a found picture with changed notes is written. Only a WriteFailed result is reported,
    // and the dialog closes in every case.
    if (found_ && notes != shownNotes_ &&
        SetPictureNotes(context_, pictureId_, notes.toStdString()) == PictureOperationResult::WriteFailed)
        context_.prompter.ShowMessage(tr("Can't save the notes of this picture.").toStdString());
    QDialog::accept();
}

} // namespace fotorake
