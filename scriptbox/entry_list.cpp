/*
 * Builds a document's answer one entry at a time. Each field is encoded with the document's codec,
 * and a running payload size is checked against the answer's cap. Entries added after
 * StartFetchedPart are marked when their URL was not already seen. TakeAnswer hands the result
 * over and resets every field, so the list can be reused.
 */
#include "scriptbox/entry_list.h"

#include "scriptbox/text_codec.h"

namespace fotorake
{

namespace
{
// The first 64 characters, never half of a surrogate pair.
QString FirstCharacters(const QString& text)
{
    constexpr qsizetype kLimit = 64;
    qsizetype end = 0;
    for (qsizetype characters = 0; end < text.size() && characters < kLimit; ++characters)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}
} // namespace

void EntryList::AddNavigation(const QString& url, const QString& postData)
{
    Add(QStringLiteral("A"), url, QString(), postData);
}

void EntryList::AddElementLink(const QString& tagName, const QString& url, const QString& text)
{
    Add(tagName, url, FirstCharacters(text), QString());
}

void EntryList::StartFetchedPart(const EntryList& walked)
{
    fetchedPart_ = true;
    for (const EntryList* list : {static_cast<const EntryList*>(this), &walked})
    {
        for (const ScriptboxEntry& entry : list->answer_.entries)
            knownBeforeFetch_.insert(entry.url);
    }
}

ScriptboxAnswer EntryList::TakeAnswer(std::uint32_t flags)
{
    ScriptboxAnswer answer = std::move(answer_);
    answer.flags |= flags;
    answer_ = {};
    payloadSize_ = 8;
    fetchedPart_ = false;
    knownBeforeFetch_.clear();
    return answer;
}

void EntryList::Add(const QString& tag, const QString& url, const QString& text, const QString& postData)
{
    static const QString kBlank = QStringLiteral("about:blank");
    // "about:blank#top" becomes "#top"; a plain "about:blank" becomes empty and is dropped.
    const QString relative = url.startsWith(kBlank) ? url.mid(kBlank.size()) : url;
    if (relative.isEmpty())
        return;
    ScriptboxEntry entry{codec_.Encode(tag), codec_.Encode(relative), codec_.Encode(text), codec_.Encode(postData)};
    // The comparison uses the encoded URL, the same form StartFetchedPart collected.
    entry.afterFetch = fetchedPart_ && !knownBeforeFetch_.contains(entry.url);
    const std::size_t size = ScriptboxEntrySize(entry);
    if (payloadSize_ + size > kScriptboxMaxAnswerPayload)
    {
        answer_.flags |= kScriptboxTruncated;
        return;
    }
    payloadSize_ += size;
    answer_.entries.push_back(std::move(entry));
}

} // namespace fotorake
