/*
 * Builds the preview-pair lines of a picture's properties, finding the other picture's file name
 * through a lookup; FileNameInList is that lookup over a picture list.
 */
#include "library/preview_pair_texts.h"

#include "model/picture_record.h"
#include "model/picture_record_list.h"
#include "platform/text_field.h"

namespace fotorake
{

std::vector<std::string> PreviewPairTexts(const std::vector<AddressPair>& storedPairs, std::string_view savedName,
                                          const FileNameLookup& fileNameOf)
{
    std::vector<std::string> texts;
    for (const AddressPair& pair : storedPairs)
    {
        // A pair names the picture as preview or as original; pairs naming it in neither role are
        // skipped, and a pair naming it in both roles is read as a preview.
        const bool isPreview = pair.preview == savedName;
        if (!isPreview && pair.original != savedName)
            continue;
        if (const auto other = fileNameOf(isPreview ? pair.original : pair.preview))
            texts.push_back((isPreview ? "Preview of " : "Original of ") + *other);
    }
    return texts;
}

std::optional<std::string> FileNameInList(const PictureRecordList& pictures, std::string_view savedName)
{
    // NameInUse is asked first, so a name the list does not hold skips the pass.
    if (!pictures.NameInUse(savedName))
        return std::nullopt;
    for (std::size_t i = 0, size = pictures.Size(); i < size; ++i)
    {
        const std::optional<PictureRecord> picture = pictures.At(i);
        if (picture && picture->state != kPictureRemoved && FieldText(picture->savedName) == savedName)
            return std::string(FieldText(picture->fileName));
    }
    return std::nullopt;
}

} // namespace fotorake
