/*
 * Drives one scripted page through the sandbox pool and turns the answer into offered links. Run
 * records the page, task and level, then gives the pool a callback that sends each round of the
 * scripts' fetches through Fetch against one shared deadline. It then offers each entry as a link,
 * and after that each picture that Fetch collected. Fetch filters the requests, hands the rest to
 * the fetcher and maps the answers back to their requested positions. fetchedPictures_, taskId_
 * and level_ carry state from Run and Fetch into OfferFetchedPicture.
 */
#include "analysis/script_parser.h"

#include <algorithm>

#include "analysis/markup_scanner.h"
#include "analysis/script_fetcher.h"
#include "analysis/scriptbox_pool.h"

namespace fotorake
{

namespace
{
// Inherited text shorter than this says nothing about the page.
constexpr std::size_t kMinInheritedText = 8;

// A URL written in matching quotes loses them: they become spaces, which resolution trims.
std::string Unquoted(std::string url)
{
    // The string keeps its length: "'a.js'" becomes " a.js ".
    if (url.size() >= 2 && (url.front() == '\'' || url.front() == '"') && url.back() == url.front())
        url.front() = url.back() = ' ';
    return url;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // Both sides are compared with bit 0x20 set, which makes ASCII letters match in either case.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) { return (a | 0x20) == (b | 0x20); });
}

// Scripts read text: a page's API answers with JSON, XML, HTML or plain text. Other bodies (pictures,
// movies, archives) are kept from them.
bool IsTextType(std::string_view type)
{
    // Parameters after ';' are ignored, and an empty type counts as text. "application/json;
    // charset=utf-8" passes the json test, while "image/png" fails every test.
    const std::string_view essence = type.substr(0, type.find(';'));
    return essence.empty() || StartsWithIgnoringCase(essence, "text/") || essence.find("json") != std::string::npos ||
           essence.find("xml") != std::string::npos || essence.find("javascript") != std::string::npos;
}
} // namespace

int ScriptParser::Run(std::string_view document, std::string_view url, std::string_view inherited, int task,
                      int pageLevel)
{
    if (scriptbox == nullptr)
        return 0;
    pageUrl = url;
    taskId_ = task;
    level_ = pageLevel;
    // Pictures from an earlier page must not be offered again for this one.
    fetchedPictures_.clear();
    // One deadline covers every fetch round of this document, so later rounds get only the time
    // that earlier rounds left.
    const auto fetchDeadline = std::chrono::steady_clock::now() + scriptbox->Options().fetchTime;
    const auto answer = scriptbox->Analyse(
        document, [&](const std::vector<ScriptboxFetchRequest>& requests) { return Fetch(requests, fetchDeadline); },
        pageMarkup);
    if (!answer)
        return 0;
    pageUrl = url;
    // Inherited text under kMinInheritedText bytes counts as absent, so a 5-byte label falls
    // through to the page title.
    const std::string inheritedText = inherited.size() >= kMinInheritedText ? std::string(inherited) : std::string();
    for (const ScriptboxEntry& entry : answer->entries)
    {
        LinkRecord link;
        // A URL that cannot be resolved still yields a link, with an empty url.
        const char* absolute = MakeAbsoluteUrl(Unquoted(entry.url));
        link.url = absolute != nullptr ? absolute : "";
        link.text = entry.text;
        TrimWhiteSpace(link.text);
        if (link.text.empty())
            link.text = inheritedText.empty() ? pageTitle : inheritedText;
        link.postData = entry.postData;
        LinkSink* const sink = linkSink;
        // linkSink is swapped only around this one OfferLink call and restored after it. Entries
        // that came after fetched data reach fetchLinkSink; the rest stay with the caller's sink.
        if (entry.afterFetch && fetchLinkSink != nullptr)
            linkSink = fetchLinkSink;
        OfferLink(link, task, pageLevel);
        linkSink = sink;
    }
    // Pictures are offered after all entries, in the order Fetch found them.
    for (const std::string& picture : fetchedPictures_)
        OfferFetchedPicture(picture);
    return 1;
}

std::vector<ScriptboxFetchAnswer> ScriptParser::Fetch(const std::vector<ScriptboxFetchRequest>& requests,
                                                      std::chrono::steady_clock::time_point deadline)
{
    std::vector<ScriptboxFetchAnswer> answers(requests.size());
    // Without a fetcher, or once the time is spent, every answer keeps its default status 0.
    if (fetcher == nullptr || std::chrono::steady_clock::now() >= deadline)
        return answers;
    // Only GET and HEAD of addresses the page can name are ever sent; the rest fail unsent.
    std::vector<ScriptboxFetchRequest> sent;
    // sentIndex[k] is the position of sent[k] in requests. For example, [POST x, GET a, GET b]
    // gives sent [a, b] and sentIndex [1, 2].
    std::vector<std::size_t> sentIndex;
    for (std::size_t i = 0; i < requests.size(); ++i)
    {
        if (requests[i].method != "GET" && requests[i].method != "HEAD")
            continue;
        const char* absolute = MakeAbsoluteUrl(requests[i].url);
        if (absolute == nullptr ||
            !(std::string_view(absolute).starts_with("http://") || std::string_view(absolute).starts_with("https://")))
            continue;
        sent.push_back({requests[i].method, absolute});
        sentIndex.push_back(i);
    }
    if (sent.empty())
        return answers;
    std::vector<ScriptboxFetchAnswer> fetched = fetcher->FetchForScripts(
        sent, pageUrl, std::min(scriptbox->Options().maxFetchBody, kScriptboxMaxFetchBody), deadline);
    // Exactly one answer per sent request; defaults fill any shortfall.
    fetched.resize(sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
    {
        ScriptboxFetchAnswer& answer = fetched[i];
        // A 2xx image answer is recorded as a picture link. Image types then fail IsTextType, so
        // the body is cleared.
        if (answer.status >= 200 && answer.status <= 299 && StartsWithIgnoringCase(answer.contentType, "image/"))
            fetchedPictures_.push_back(sent[i].url);
        if (!IsTextType(answer.contentType))
            answer.body.clear();
        answers[sentIndex[i]] = std::move(answer);
    }
    return answers;
}

// Called after all entries, so it uses the task and level that Run stored; the link text is the
// page title.
void ScriptParser::OfferFetchedPicture(const std::string& url)
{
    LinkRecord link;
    link.url = url;
    link.text = pageTitle;
    LinkSink* const sink = linkSink;
    if (fetchLinkSink != nullptr)
        linkSink = fetchLinkSink;
    OfferLink(link, taskId_, level_);
    linkSink = sink;
}

} // namespace fotorake
