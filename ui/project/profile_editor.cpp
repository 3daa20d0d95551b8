/*
 * A form of profile limits and file-type switches that copies a ProfileRecord into its fields and
 * back. LoadProfile fills the fields from a record; StoreProfile writes the fields over buffer_, a
 * record that starts as the default profile, and returns a copy, so record fields without a
 * control keep the buffer's values. Sizes are edited in KB and stored in bytes, and the WebP and
 * AVIF switches are stored inverted. The caption bar at the top shows the profile name, and its
 * text is written back as the name.
 */
#include "ui/project/profile_editor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/profile_defaults.h"
#include "platform/text_field.h"
#include "ui/project/caption_bar.h"
#include "ui/project/form_fields.h"
#include "ui/project/task_editor.h"

namespace fotorake
{

namespace
{
// One "label [field] unit" row of a limits group.
QLineEdit* LimitRow(QGroupBox* box, QGridLayout* grid, int id, const QString& label, const QString& unit, int digits)
{
    // rowCount() gives the next free row, so rows are appended in the order of the calls.
    const int row = grid->rowCount();
    QLineEdit* field = DigitsField(box, id, label, digits);
    grid->addWidget(new QLabel(label, box), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(new QLabel(unit, box), row, 2);
    return field;
}

// The grid is handed back through the reference so the caller can add rows to it.
QGroupBox* LimitsBox(QWidget* parent, const QString& title, QGridLayout*& grid)
{
    auto* box = new QGroupBox(title, parent);
    grid = new QGridLayout(box);
    return box;
}

QCheckBox* SwitchIn(QGroupBox* box, int id, const QString& text)
{
    QCheckBox* check = CheckField(box, id, text);
    box->layout()->addWidget(check);
    return check;
}

void ShowNumber(QLineEdit* field, std::int64_t value)
{
    field->setText(QString::number(value));
}
} // namespace

ProfileEditor::ProfileEditor(QWidget* parent) : QWidget(parent), buffer_(DefaultProfile())
{
    setObjectName(QStringLiteral("d262"));
    setAccessibleName(tr("Profile"));
    PaintFormOnBase(this);
    caption_ = new CaptionBar(this);
    caption_->setObjectName(QStringLiteral("c1088"));
    // CaptionBar's sizeHint uses its own font height, so this font also sets the bar's height.
    QFont captionFont(QStringLiteral("sans-serif"));
    captionFont.setPixelSize(16);
    captionFont.setBold(true);
    caption_->setFont(captionFont);

    QGridLayout* sizes = nullptr;
    QGroupBox* sizeBox = LimitsBox(this, tr("File sizes limit"), sizes);
    // Digit counts bound each field: 6 digits of KB for sizes, 2 for bit depths, 5 for pixels, 4
    // for dots per inch.
    minSize_ = LimitRow(sizeBox, sizes, 1062, tr("Minimum size:"), tr("KB"), 6);
    maxSize_ = LimitRow(sizeBox, sizes, 1063, tr("Maximum size:"), tr("KB"), 6);
    QGridLayout* depths = nullptr;
    QGroupBox* depthBox = LimitsBox(this, tr("Colour depth limit"), depths);
    minDepth_ = LimitRow(depthBox, depths, 1061, tr("Minimum colour depth:"), tr("bits"), 2);
    maxDepth_ = LimitRow(depthBox, depths, 1066, tr("Maximum colour depth:"), tr("bits"), 2);
    QGridLayout* dimensions = nullptr;
    QGroupBox* dimensionBox = LimitsBox(this, tr("Picture sizes limit"), dimensions);
    minWidth_ = LimitRow(dimensionBox, dimensions, 1064, tr("Minimum width:"), tr("pixels"), 5);
    maxWidth_ = LimitRow(dimensionBox, dimensions, 1017, tr("Maximum width:"), tr("pixels"), 5);
    minHeight_ = LimitRow(dimensionBox, dimensions, 1002, tr("Minimum height:"), tr("pixels"), 5);
    maxHeight_ = LimitRow(dimensionBox, dimensions, 1018, tr("Maximum height:"), tr("pixels"), 5);
    QGridLayout* quality = nullptr;
    QGroupBox* qualityBox = LimitsBox(this, tr("Picture quality limits"), quality);
    minDpi_ = LimitRow(qualityBox, quality, 1003, tr("Minimum resolution:"), tr("dots per inch"), 4);
    maxDpi_ = LimitRow(qualityBox, quality, 1019, tr("Maximum resolution:"), tr("dots per inch"), 4);

    auto* gifBox = new QGroupBox(tr("GIF file"), this);
    // The layout installs itself on the box, where SwitchIn finds it through layout().
    new QVBoxLayout(gifBox);
    getGif_ = SwitchIn(gifBox, 1067, tr("Get GIF Files"));
    onlyAnimatedGif_ = SwitchIn(gifBox, 1007, tr("Only Animation GIF"));
    auto* otherBox = new QGroupBox(tr("Other picture file"), this);
    new QVBoxLayout(otherBox);
    getBmp_ = SwitchIn(otherBox, 1079, tr("Get BMP Files"));
    getTif_ = SwitchIn(otherBox, 1082, tr("Get TIF Files"));
    getWmf_ = SwitchIn(otherBox, 1087, tr("Get WMF Files"));
    getPcx_ = SwitchIn(otherBox, 1081, tr("Get PCX Files"));
    getPng_ = SwitchIn(otherBox, 1083, tr("Get PNG Files"));
    getJpg_ = SwitchIn(otherBox, 1080, tr("Get JPG Files"));
    // Today's formats; an animated WebP, APNG or AVIF is an animation as a GIF is.
    getWebp_ = SwitchIn(otherBox, 1300, tr("Get WebP Files"));
    getAvif_ = SwitchIn(otherBox, 1301, tr("Get AVIF Files"));
    getSvg_ = SwitchIn(otherBox, 1302, tr("Get SVG Files"));
    onlyAnimations_ = SwitchIn(otherBox, 1303, tr("Only animations"));
    // The movie switches are kept in the record but never shown.
    auto* movieBox = new QGroupBox(tr("Movie file"), this);
    new QVBoxLayout(movieBox);
    getMpg_ = SwitchIn(movieBox, 1084, tr("Get MPG Videos"));
    getAvi_ = SwitchIn(movieBox, 1086, tr("Get AVI Videos"));
    getRm_ = SwitchIn(movieBox, 1085, tr("Get RM Videos"));
    getAsf_ = SwitchIn(movieBox, 1089, tr("Get ASF Videos"));
    movieBox->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(sizeBox, 0, 0);
    grid->addWidget(depthBox, 0, 1);
    grid->addWidget(dimensionBox, 1, 0);
    grid->addWidget(qualityBox, 1, 1);
    grid->addWidget(gifBox, 2, 0);
    grid->addWidget(otherBox, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addLayout(grid);
    layout->addStretch();

    // clicked fires only on user action, so LoadProfile calls UpdateAnimationEnabled itself after
    // setting the box by code.
    connect(getGif_, &QCheckBox::clicked, this, &ProfileEditor::UpdateAnimationEnabled);
    // Fills the fields from the default profile held in buffer_.
    LoadProfile(buffer_);
}

void ProfileEditor::UpdateAnimationEnabled()
{
    onlyAnimatedGif_->setEnabled(getGif_->isChecked());
}

void ProfileEditor::LoadProfile(const ProfileRecord& record)
{
    const std::string_view name = FieldText(record.name);
    SetCaption(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // Sizes show in whole KB, rounded down: 1500 bytes shows as 1, and storing that back gives
    // 1024.
    ShowNumber(minSize_, record.minSize / 1024);
    ShowNumber(maxSize_, record.maxSize / 1024);
    ShowNumber(minDepth_, record.minDepth);
    ShowNumber(maxDepth_, record.maxDepth);
    ShowNumber(minWidth_, record.minWidth);
    ShowNumber(maxWidth_, record.maxWidth);
    ShowNumber(minHeight_, record.minHeight);
    ShowNumber(maxHeight_, record.maxHeight);
    // Values are read as unsigned 16-bit: a stored -1 shows as 65535, and StoreProfile turns 65535
    // back into -1.
    ShowNumber(minDpi_, static_cast<std::uint16_t>(record.minDpi));
    ShowNumber(maxDpi_, static_cast<std::uint16_t>(record.maxDpi));
    // Each pair links a checkbox to its record flag; any nonzero flag checks the box.
    const std::pair<QCheckBox*, std::uint8_t> switches[] = {
        {getGif_, record.getGif}, {onlyAnimatedGif_, record.onlyAnimatedGif},
        {getBmp_, record.getBmp}, {getTif_, record.getTif},
        {getWmf_, record.getWmf}, {getPcx_, record.getPcx},
        {getPng_, record.getPng}, {getJpg_, record.getJpg},
        {getMpg_, record.getMpg}, {getAvi_, record.getAvi},
        {getRm_, record.getRm},   {getAsf_, record.getAsf},
        {getSvg_, record.getSvg}, {onlyAnimations_, record.onlyAnimations},
    };
    for (const auto& [check, value] : switches)
        check->setChecked(value != 0);
    // Stored the other way round, so that a profile older than these switches takes both.
    getWebp_->setChecked(record.skipWebp == 0);
    getAvif_->setChecked(record.skipAvif == 0);
    // Runs last so that the animated-GIF box follows the GIF box just set.
    UpdateAnimationEnabled();
}

ProfileRecord ProfileEditor::StoreProfile()
{
    // The name comes from the caption, so whatever SetCaption showed last becomes the stored name.
    CopyToField(buffer_.name, caption_->Text().toStdString());
    // KB back to bytes: 300 in the field stores 307200; the largest six-digit value, 999999, gives
    // 1023998976, which fits 32 bits.
    buffer_.minSize = static_cast<std::uint32_t>(FieldNumber(minSize_) * 1024);
    buffer_.maxSize = static_cast<std::uint32_t>(FieldNumber(maxSize_) * 1024);
    // Depth is narrowed to 8 bits; the two-digit field keeps typed values at 99 or below.
    buffer_.minDepth = static_cast<std::uint8_t>(FieldNumber(minDepth_));
    buffer_.maxDepth = static_cast<std::uint8_t>(FieldNumber(maxDepth_));
    buffer_.minWidth = static_cast<std::uint32_t>(FieldNumber(minWidth_));
    buffer_.maxWidth = static_cast<std::uint32_t>(FieldNumber(maxWidth_));
    buffer_.minHeight = static_cast<std::uint32_t>(FieldNumber(minHeight_));
    buffer_.maxHeight = static_cast<std::uint32_t>(FieldNumber(maxHeight_));
    buffer_.minDpi = static_cast<std::int16_t>(static_cast<std::uint16_t>(FieldNumber(minDpi_)));
    buffer_.maxDpi = static_cast<std::int16_t>(static_cast<std::uint16_t>(FieldNumber(maxDpi_)));
    // The same pairing as in LoadProfile, here with pointers into buffer_ so that the loop writes
    // each flag as 0 or 1.
    const std::pair<QCheckBox*, std::uint8_t*> switches[] = {
        {getGif_, &buffer_.getGif}, {onlyAnimatedGif_, &buffer_.onlyAnimatedGif},
        {getBmp_, &buffer_.getBmp}, {getTif_, &buffer_.getTif},
        {getWmf_, &buffer_.getWmf}, {getPcx_, &buffer_.getPcx},
        {getPng_, &buffer_.getPng}, {getJpg_, &buffer_.getJpg},
        {getMpg_, &buffer_.getMpg}, {getAvi_, &buffer_.getAvi},
        {getRm_, &buffer_.getRm},   {getAsf_, &buffer_.getAsf},
        {getSvg_, &buffer_.getSvg}, {onlyAnimations_, &buffer_.onlyAnimations},
    };
    for (const auto& [check, value] : switches)
        *value = check->isChecked() ? 1 : 0;
    // The reverse of LoadProfile's mapping: checked stores 0, cleared stores 1.
    buffer_.skipWebp = getWebp_->isChecked() ? 0 : 1;
    buffer_.skipAvif = getAvif_->isChecked() ? 0 : 1;
    return buffer_;
}

void ProfileEditor::SetCaption(const QString& text)
{
    caption_->SetText(text);
}

void ProfileEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        // focusNextChild follows the tab order, which by default is the order in which the fields
        // were created.
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace fotorake
