#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

class QFormLayout;
class QLabel;

namespace fotorake
{

class LimitedTextEdit;
struct LibraryContext;

// "Properties for ": one picture's facts, a preview of its file and its notes, the only field that can
// be changed. Notes are typed up to 256 characters and kept cut to 63 bytes; the record is written only
// when they were changed. A picture that is not (or no longer) in the library shows empty fields.
class PicturePropertiesDialog final : public QDialog
{
    Q_OBJECT
public:
    PicturePropertiesDialog(LibraryContext& context, std::uint32_t pictureId, QWidget* parent = nullptr);

    void accept() override;

    // The largest preview, in pixels.
    static constexpr int kPreviewWidth = 165;
    static constexpr int kPreviewHeight = 195;

private:
    // The fields after the facts that name the picture's preview or original, from 1130 on.
    static constexpr int kFirstPairFieldId = 1130;
    // "Preview of NAME" and "Original of NAME" rows for the pairs the picture belongs to.
    void AddPairRows(QFormLayout& facts, const std::string& savedName);
    void ShowPreview(const std::string& savedName, const std::string& fileName);

    LibraryContext& context_;
    std::uint32_t pictureId_;
    bool found_ = false;
    LimitedTextEdit* notes_;
    QLabel* preview_;
    QString shownNotes_;
};

} // namespace fotorake
