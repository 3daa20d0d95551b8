#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

#include <QString>

#include "analysis/scriptbox_protocol.h"

namespace fotorake
{

class TextCodec;

// The entries of one document in arrival order, in the document's own encoding. A URL that begins
// with "about:blank" loses it: the document stands at that address, so relative links come back
// relative. An entry whose URL is then empty is not kept, and none past the answer's cap.
class EntryList
{
public:
    explicit EntryList(const TextCodec& codec) : codec_(codec) {}

    // A navigation the scripts attempted.
    void AddNavigation(const QString& url, const QString& postData);
    // A link of the finished document: the element's tag name, its URL and its text.
    void AddElementLink(const QString& tagName, const QString& url, const QString& text);

    // From now on an entry counts as coming after fetched data unless its URL is among those gathered so
    // far or among those of `walked`, a walk of the document as it stood before.
    void StartFetchedPart(const EntryList& walked);

    // Whether an entry was left out for the answer's size: walking on would find nothing more to keep.
    [[nodiscard]] bool Full() const { return (answer_.flags & kScriptboxTruncated) != 0; }
    // The answer with everything gathered; the list is left empty.
    [[nodiscard]] ScriptboxAnswer TakeAnswer(std::uint32_t flags);

private:
    void Add(const QString& tag, const QString& url, const QString& text, const QString& postData);

    const TextCodec& codec_;
    ScriptboxAnswer answer_;
    std::size_t payloadSize_ = 8;
    bool fetchedPart_ = false;
    std::unordered_set<std::string> knownBeforeFetch_;
};

} // namespace fotorake
