/*
 * Compares stored task and profile records field by field, so an update counts as a change only
 * when a real value differs. Texts go through FieldText, fixed numeric arrays are compared element
 * by element, and task options have their own helper. RecordList::Update uses SameTaskFields for
 * the project's tasks to decide whether to mark the list dirty.
 */
#include "model/record_compare.h"

#include <algorithm>
#include <iterator>

#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// Both arrays share N, so fields of different sizes cannot be compared by mistake. Only the text
// before the terminator counts: "abc\0x" equals "abc\0y".
template <std::size_t N> bool SameText(const char (&a)[N], const char (&b)[N])
{
    return FieldText(a) == FieldText(b);
}

// Every one of the N elements is compared, reserved ones included.
template <typename T, std::size_t N> bool SameNumbers(const T (&a)[N], const T (&b)[N])
{
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

// Reserved flags are compared too, so a record differing only there still counts as changed and is
// written.
bool SameOptions(const TaskOptions& a, const TaskOptions& b)
{
    return a.profile == b.profile && a.reservedFlag == b.reservedFlag && a.needsLogin == b.needsLogin &&
           SameText(a.account, b.account) && SameText(a.password, b.password) &&
           SameText(a.pageInclude, b.pageInclude) && SameText(a.pageExclude, b.pageExclude) &&
           SameText(a.pictureInclude, b.pictureInclude) && SameText(a.pictureExclude, b.pictureExclude) &&
           a.pageScope == b.pageScope && a.pictureScope == b.pictureScope && a.levels == b.levels &&
           a.reservedFlag2 == b.reservedFlag2 && a.scripts == b.scripts && a.originalsOnly == b.originalsOnly;
}
} // namespace

// The id is part of the comparison, so a copy bearing another id is a change.
bool SameTaskFields(const TaskRecord& a, const TaskRecord& b)
{
    return a.id == b.id && SameText(a.name, b.name) && SameText(a.url, b.url) && SameNumbers(a.reserved, b.reserved) &&
           SameText(a.reservedText, b.reservedText) && SameOptions(a.options, b.options) && a.state == b.state;
}

// Only the fields listed here count. A field added to ProfileRecord is seen as a change only once
// it is added to this list.
bool SameProfileFields(const ProfileRecord& a, const ProfileRecord& b)
{
    return SameText(a.name, b.name) && a.id == b.id && a.minSize == b.minSize && a.maxSize == b.maxSize &&
           a.minDepth == b.minDepth && a.maxDepth == b.maxDepth && a.minWidth == b.minWidth &&
           a.maxWidth == b.maxWidth && a.minHeight == b.minHeight && a.maxHeight == b.maxHeight &&
           a.getJpg == b.getJpg && a.minDpi == b.minDpi && a.maxDpi == b.maxDpi && a.getGif == b.getGif &&
           a.onlyAnimatedGif == b.onlyAnimatedGif && a.getBmp == b.getBmp && a.getTif == b.getTif &&
           a.getPcx == b.getPcx && a.getPng == b.getPng && a.getMpg == b.getMpg && a.getRm == b.getRm &&
           a.getAvi == b.getAvi && a.getWmf == b.getWmf && a.getAsf == b.getAsf && a.reserved1 == b.reserved1 &&
           a.skipWebp == b.skipWebp && a.skipAvif == b.skipAvif && a.getSvg == b.getSvg &&
           a.onlyAnimations == b.onlyAnimations && SameNumbers(a.reserved2, b.reserved2) && a.reserved3 == b.reserved3;
}

} // namespace fotorake
