/*
 * Collects extra addresses from one page's markup. These are picture attributes (background,
 * srcset, lazy data-*), frames, image inputs, picture meta tags, refresh targets, rel=image_src
 * links, and url() references in style attributes and elements. JSON data blocks go to
 * dataBlocks_. ReadPage walks the tags with MarkupTagReader and stores addresses in found_, which
 * is reused across pages with foundCount_ marking the live entries; stylesheets are only queued.
 * OfferLinks comes after ReadPage: it fetches queued sheets in waves through fetcher_, caches
 * their references in stylesheets_, and offers each address once. Anchors to pictures are paired
 * with their previews in pairs_.
 */
#include "analysis/extended_link_pass.h"

#include <algorithm>
#include <array>
#include <exception>

#include "analysis/character_references.h"
#include "analysis/data_block_links.h"
#include "analysis/html_space.h"
#include "analysis/offered_urls.h"
#include "platform/text_field.h"
#include "platform/url_class.h"

namespace fotorake
{

namespace
{
// Link texts are cut to 64 bytes, as the markup scanner cuts them.
constexpr std::size_t kMaxLinkText = 64;

// Lazy-loading attributes that hold the picture itself, on any element.
constexpr std::array<std::string_view, 4> kLazyPictureAttributes = {"data-src", "data-original", "data-lazy-src",
                                                                    "data-full"};
// Meta names and properties whose content is the page's picture.
constexpr std::array<std::string_view, 5> kPictureMetaNames = {"og:image", "og:image:url", "og:image:secure_url",
                                                               "twitter:image", "twitter:image:src"};

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameNameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Whether a white-space separated list (a rel value) holds `token`.
bool HasToken(std::string_view list, std::string_view token)
{
    // Empty tokens between runs of white space are skipped by the pos > start test, so "icon
    // image_src" holds image_src.
    std::size_t pos = 0;
    while (pos < list.size())
    {
        while (pos < list.size() && IsHtmlSpace(list[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < list.size() && !IsHtmlSpace(list[pos]))
            ++pos;
        if (pos > start && SameNameIgnoringCase(list.substr(start, pos - start), token))
            return true;
    }
    return false;
}

// The first attribute with the name wins. A missing attribute gives an empty view, the same as an
// empty value, so HasAttribute tells the two apart.
std::string_view AttributeValue(const MarkupTag& tag, std::string_view name)
{
    for (const MarkupAttribute& attribute : tag.attributes)
    {
        if (SameNameIgnoringCase(attribute.name, name))
            return attribute.value;
    }
    return {};
}

bool HasAttribute(const MarkupTag& tag, std::string_view name)
{
    return std::any_of(tag.attributes.begin(), tag.attributes.end(),
                       [name](const MarkupAttribute& attribute) { return SameNameIgnoringCase(attribute.name, name); });
}

// The address of a refresh ("5; url=next.html", "0;URL='x.html'"); empty when it names none.
std::string_view RefreshTarget(std::string_view content)
{
    // Trace of "5; url=next.html": the digit and space are skipped, the ';' is consumed, and "url"
    // followed by '=' is passed, leaving "next.html". For "0;URL='x.html'" the quote is dropped
    // and the text is cut at the closing quote. Without a ';' or ',' after the number, the result
    // is empty. When "url" has no '=', it stays part of the target.
    std::size_t pos = 0;
    while (pos < content.size() && IsHtmlSpace(content[pos]))
        ++pos;
    while (pos < content.size() && ((content[pos] >= '0' && content[pos] <= '9') || content[pos] == '.'))
        ++pos;
    while (pos < content.size() && IsHtmlSpace(content[pos]))
        ++pos;
    if (pos >= content.size() || (content[pos] != ';' && content[pos] != ','))
        return {};
    ++pos;
    while (pos < content.size() && IsHtmlSpace(content[pos]))
        ++pos;
    if (StartsWithIgnoringCase(content.substr(pos), "url"))
    {
        std::size_t after = pos + 3;
        while (after < content.size() && IsHtmlSpace(content[after]))
            ++after;
        if (after < content.size() && content[after] == '=')
        {
            pos = after + 1;
            while (pos < content.size() && IsHtmlSpace(content[pos]))
                ++pos;
        }
    }
    std::string_view target = content.substr(pos);
    if (!target.empty() && (target.front() == '"' || target.front() == '\''))
    {
        const char quote = target.front();
        target.remove_prefix(1);
        target = target.substr(0, target.find(quote));
    }
    return TrimHtmlSpace(target);
}

// An alt text that looks like a file name ("b.jpg") says nothing, as the markup scanner has it.
bool IsUsefulAltText(std::string_view alt)
{
    // "b.jpg" has size 5 and a '.' at index 1, so it is rejected; "Sunset" is kept.
    return !alt.empty() && !(alt.size() >= 4 && alt[alt.size() - 4] == '.');
}
} // namespace

// found_ keeps its strings for reuse; only foundCount_ is reset, along with the per-page queue and
// pairs.
void ExtendedLinkPass::ReadPage(std::string_view page, std::string_view url, int task, int pageLevel)
{
    pageUrl = url;
    taskId_ = task;
    level_ = pageLevel;
    foundCount_ = 0;
    stylesheetQueue_.clear();
    pairs_.clear();
    openOriginal_.clear();
    try
    {
        MarkupTagReader reader(page);
        while (reader.Next(tag_))
        {
            anchorEnds_ = reader.AnchorEnds();
            // A change in the reader's AnchorEnds() since the picture link opened means that link
            // has ended, so no later picture is taken as its preview.
            if (!openOriginal_.empty() && anchorEnds_ != anchorEndsAtOpen_)
                openOriginal_.clear();
            HandleTag(tag_);
        }
    }
    catch (const std::exception&)
    {
        // Exhausted memory ends the reading; what was found so far is still offered.
    }
    // tag_ is about to be reused, so Keep calls made later while stylesheets are followed take no
    // alt text.
    currentTag_ = nullptr;
}

// With stylesheets still queued, OfferLinks will add their addresses, so no lengths are announced
// yet.
void ExtendedLinkPass::ExpectLinks(OfferedUrls& offered) const
{
    if (!stylesheetQueue_.empty())
        return;
    offered.ExpectLength(0);
    for (std::size_t i = 0; i < foundCount_; ++i)
        offered.ExpectLength(found_[i].url.size());
    if (dataBlocks_ != nullptr)
    {
        for (const std::string& url : dataBlocks_->Found())
            offered.ExpectLength(url.size());
    }
}

// Stylesheets are followed first so their addresses join found_. A failed Insert skips an address
// already offered. The text is the kept alt text or else linkText. The data block addresses are
// not offered here.
void ExtendedLinkPass::OfferLinks(std::string_view linkText, OfferedUrls& offered)
{
    try
    {
        FollowStylesheets();
    }
    catch (const std::exception&)
    {
        // As above: the links found so far are offered.
    }
    LinkRecord& link = offeredLink_;
    for (std::size_t i = 0; i < foundCount_; ++i)
    {
        const FoundLink& found = found_[i];
        if (!offered.Insert(found.url))
            continue;
        link.url.assign(found.url);
        link.text.assign(found.ownText ? std::string_view(found.text) : linkText);
        link.postData.clear();
        OfferLink(link, taskId_, level_);
    }
    foundCount_ = 0;
}

// The first-byte tests rely on attribute and tag names never being empty. The b, s and d cover
// background, style, srcset and data-*; i, f, m, l and s cover iframe, input, frame, meta, link,
// style and script.
void ExtendedLinkPass::HandleTag(const MarkupTag& tag)
{
    currentTag_ = &tag;
    for (const MarkupAttribute& attribute : tag.attributes)
    {
        // Every name looked for begins with b, s or d: most attributes are passed over at their first byte.
        const char first = LowerAscii(attribute.name.front());
        if (first == 'b' || first == 's' || first == 'd')
            HandleAttribute(tag.name, attribute);
    }
    // And every element looked at begins with i, f, m, l or s.
    const char first = LowerAscii(tag.name.front());
    if (first == 'i' || first == 'f' || first == 'm' || first == 'l' || first == 's')
        HandleElement(tag);
    if (first == 'a' && tag.name.size() == 1)
        HandleAnchor(tag);
    else if (!openOriginal_.empty() && (first == 'i' || first == 's'))
        NotePreviews(tag);
}

// Also records the reader's anchor count and the current size of pairs_, so later checks see only
// this link's pairs.
void ExtendedLinkPass::HandleAnchor(const MarkupTag& tag)
{
    // An "a" start tag ends the link before it, as browsers read nested links.
    openOriginal_.clear();
    // Only an address with a dot can end in a picture's extension.
    const std::string_view href = AttributeValue(tag, "href");
    if (href.find('.') == std::string_view::npos)
        return;
    // Decoding is paid only after the cheap dot test passes.
    const std::string_view text = TrimHtmlSpace(Decoded(href));
    if (text.empty() || text.front() == '#')
        return;
    const char* url = MakeAbsoluteUrl(text);
    if (url == nullptr || !IsPictureClass(ClassifyByExtension(url)))
        return;
    openOriginal_.assign(url);
    anchorEndsAtOpen_ = anchorEnds_;
    pairsAtOpen_ = pairs_.size();
}

// srcset and data-srcset count on both img and source; src and the lazy attributes count only on
// img.
void ExtendedLinkPass::NotePreviews(const MarkupTag& tag)
{
    const bool image = SameNameIgnoringCase(tag.name, "img");
    if (!image && !SameNameIgnoringCase(tag.name, "source"))
        return;
    for (const MarkupAttribute& attribute : tag.attributes)
    {
        const std::string_view name = attribute.name;
        if (SameNameIgnoringCase(name, "srcset") || SameNameIgnoringCase(name, "data-srcset"))
        {
            ParseSrcset(Decoded(attribute.value), candidates_);
            for (const SrcsetCandidate& candidate : candidates_)
                NotePreview(candidate.url);
        }
        else if (image && (SameNameIgnoringCase(name, "src") ||
                           std::any_of(kLazyPictureAttributes.begin(), kLazyPictureAttributes.end(),
                                       [name](std::string_view lazy) { return SameNameIgnoringCase(name, lazy); })))
            NotePreview(Decoded(attribute.value));
    }
}

void ExtendedLinkPass::NotePreview(std::string_view text)
{
    text = TrimHtmlSpace(text);
    if (text.empty() || text.front() == '#')
        return;
    const char* url = MakeAbsoluteUrl(text);
    // A srcset naming the original itself among its candidates shows no preview of it.
    if (url == nullptr || openOriginal_ == url)
        return;
    // Only this link's pairs can repeat it: a gallery of thousands of links costs no more per link.
    for (std::size_t i = pairsAtOpen_; i < pairs_.size(); ++i)
    {
        if (pairs_[i].preview == url)
            return;
    }
    // Each pair is (preview, original) for the currently open picture link.
    pairs_.push_back({url, openOriginal_});
}

// style attributes are read as CSS without following @import, a srcset counts only on img or
// source, and a data-* value outside the known names is kept only when it has a picture extension.
void ExtendedLinkPass::HandleAttribute(std::string_view tagName, const MarkupAttribute& attribute)
{
    const std::string_view name = attribute.name;
    if (SameNameIgnoringCase(name, "background"))
        OfferValue(attribute.value);
    else if (SameNameIgnoringCase(name, "style"))
        OfferCss(Decoded(attribute.value), false);
    else if (SameNameIgnoringCase(name, "srcset") &&
             (SameNameIgnoringCase(tagName, "img") || SameNameIgnoringCase(tagName, "source")))
        OfferSrcset(attribute.value);
    else if (StartsWithIgnoringCase(name, "data-"))
    {
        if (SameNameIgnoringCase(name, "data-srcset"))
            OfferSrcset(attribute.value);
        else if (std::any_of(kLazyPictureAttributes.begin(), kLazyPictureAttributes.end(),
                             [name](std::string_view lazy) { return SameNameIgnoringCase(name, lazy); }))
            OfferValue(attribute.value);
        else
            OfferPictureValue(attribute.value);
    }
}

// A style element follows its @import rules, unlike a style attribute. Script data blocks are read
// only when dataBlocks_ is set.
void ExtendedLinkPass::HandleElement(const MarkupTag& tag)
{
    const std::string_view name = tag.name;
    if (SameNameIgnoringCase(name, "iframe") || SameNameIgnoringCase(name, "frame"))
        OfferValue(AttributeValue(tag, "src"));
    else if (SameNameIgnoringCase(name, "input") &&
             SameNameIgnoringCase(TrimHtmlSpace(AttributeValue(tag, "type")), "image"))
        OfferValue(AttributeValue(tag, "src"));
    else if (SameNameIgnoringCase(name, "meta"))
        HandleMeta(tag);
    else if (SameNameIgnoringCase(name, "link"))
        HandleLink(tag);
    else if (SameNameIgnoringCase(name, "style"))
        OfferCss(tag.rawText, true);
    else if (dataBlocks_ != nullptr && SameNameIgnoringCase(name, "script") &&
             DataBlockLinks::IsDataBlock(AttributeValue(tag, "type"), AttributeValue(tag, "id")))
        dataBlocks_->ReadBlock(tag.rawText);
}

// property is checked before name, and the first picture match offers the content. A refresh
// target is taken only when neither names a picture.
void ExtendedLinkPass::HandleMeta(const MarkupTag& tag)
{
    if (!HasAttribute(tag, "content"))
        return;
    for (const std::string_view key : {"property", "name"})
    {
        const std::string_view named = TrimHtmlSpace(AttributeValue(tag, key));
        if (std::any_of(kPictureMetaNames.begin(), kPictureMetaNames.end(),
                        [named](std::string_view picture) { return SameNameIgnoringCase(named, picture); }))
        {
            OfferValue(AttributeValue(tag, "content"));
            return;
        }
    }
    if (SameNameIgnoringCase(TrimHtmlSpace(AttributeValue(tag, "http-equiv")), "refresh"))
        OfferText(RefreshTarget(Decoded(AttributeValue(tag, "content"))));
}

// One link can be both image_src and a stylesheet. The sheet is queued for fetching, not kept as a
// link.
void ExtendedLinkPass::HandleLink(const MarkupTag& tag)
{
    const std::string_view rel = AttributeValue(tag, "rel");
    if (HasToken(rel, "image_src"))
        OfferValue(AttributeValue(tag, "href"));
    if (HasToken(rel, "stylesheet"))
    {
        if (const char* sheet = MakeAbsoluteUrl(Decoded(AttributeValue(tag, "href"))))
            QueueStylesheet(sheet);
    }
}

// The result refers to value_, which the next call overwrites, so each caller uses it before
// decoding again.
const std::string& ExtendedLinkPass::Decoded(std::string_view raw)
{
    value_.assign(raw);
    if (value_.find('&') != std::string::npos)
        DecodeCharacterReferences(value_);
    return value_;
}

void ExtendedLinkPass::OfferValue(std::string_view raw)
{
    OfferText(Decoded(raw));
}

void ExtendedLinkPass::OfferSrcset(std::string_view raw)
{
    ParseSrcset(Decoded(raw), candidates_);
    if (candidates_.empty())
        return;
    // With largestOnly_, only the candidate chosen by LargestSrcsetCandidate is offered.
    if (largestOnly_)
    {
        OfferText(candidates_[LargestSrcsetCandidate(candidates_)].url);
        return;
    }
    for (const SrcsetCandidate& candidate : candidates_)
        OfferText(candidate.url);
}

void ExtendedLinkPass::OfferPictureValue(std::string_view raw)
{
    // Most data-* values are ids and flags: only something with a dot can end in a picture extension.
    if (raw.find('.') == std::string_view::npos)
        return;
    // The dot test runs on the raw value, so most values are never copied or decoded.
    const std::string_view text = TrimHtmlSpace(Decoded(raw));
    if (text.empty() || text.front() == '#')
        return;
    const char* url = MakeAbsoluteUrl(text);
    if (url != nullptr && IsPictureClass(ClassifyByExtension(url)))
        Keep(url);
}

void ExtendedLinkPass::OfferCss(std::string_view css, bool followImports)
{
    FindCssReferences(css, references_);
    for (const CssReference& reference : references_)
    {
        const char* url = MakeAbsoluteUrl(reference.url);
        if (url == nullptr)
            continue;
        if (reference.import)
        {
            if (followImports)
                QueueStylesheet(url);
        }
        // Fonts, cursors and sheets named in styles are neither pages nor pictures: the link store would
        // refuse them anyway.
        else if (ClassifyByExtension(url) != kNotFollowedClass)
        {
            Keep(url);
        }
    }
}

void ExtendedLinkPass::OfferText(std::string_view text)
{
    text = TrimHtmlSpace(text);
    if (text.empty() || text.front() == '#')
        return;
    if (const char* url = MakeAbsoluteUrl(text))
        Keep(url);
}

void ExtendedLinkPass::Keep(std::string_view url)
{
    // found_ grows only when every slot is live; otherwise an old entry and its string capacity
    // are reused.
    if (foundCount_ == found_.size())
        found_.emplace_back();
    FoundLink& found = found_[foundCount_++];
    found.url.assign(url);
    found.ownText = AltText(found.text);
}

// Only an img or input tag lends its alt text. For alt "  Red car ", the trimmed "Red car" is
// kept, cut to 64 bytes with Utf8CutLength.
bool ExtendedLinkPass::AltText(std::string& into)
{
    const MarkupTag* tag = currentTag_;
    if (tag == nullptr || !(SameNameIgnoringCase(tag->name, "img") || SameNameIgnoringCase(tag->name, "input")))
        return false;
    into.assign(AttributeValue(*tag, "alt"));
    if (into.find('&') != std::string::npos)
        DecodeCharacterReferences(into);
    const std::string_view alt = TrimHtmlSpace(into);
    if (!IsUsefulAltText(alt))
        return false;
    into.assign(alt.substr(0, Utf8CutLength(alt, kMaxLinkText)));
    return true;
}

void ExtendedLinkPass::QueueStylesheet(std::string_view absoluteUrl)
{
    // Without a fetcher nothing is queued. The queue is capped at kMaxStylesheetsPerPage, and a
    // repeated address is dropped, so a sheet that imports itself is fetched once.
    if (fetcher_ == nullptr || stylesheetQueue_.size() >= kMaxStylesheetsPerPage ||
        std::find(stylesheetQueue_.begin(), stylesheetQueue_.end(), absoluteUrl) != stylesheetQueue_.end())
        return;
    stylesheetQueue_.emplace_back(absoluteUrl);
}

void ExtendedLinkPass::FollowStylesheets()
{
    currentTag_ = nullptr;
    // Kept and restored at the end because SheetReferences swaps pageUrl while it resolves a
    // sheet's addresses.
    const std::string page = pageUrl;
    // The sheets the page names are fetched at once, then the sheets those import, and so on: a server
    // that never answers costs one wait per page, not one per sheet.
    std::size_t next = 0;
    while (next < stylesheetQueue_.size())
    {
        // One wave is the entries queued so far. Imports found while it is followed extend the
        // queue and form the next wave: the page names A and B, B imports C, so wave one is [0, 2)
        // and wave two is [2, 3).
        const std::size_t waveEnd = stylesheetQueue_.size();
        std::vector<std::string> lines(waveEnd - next);
        std::vector<bool> known(waveEnd - next);
        std::vector<std::string> missing;
        for (std::size_t i = next; i < waveEnd; ++i)
        {
            if (const std::string* cached = stylesheets_.Find(stylesheetQueue_[i]))
            {
                lines[i - next] = *cached;
                known[i - next] = true;
            }
            else
                missing.push_back(stylesheetQueue_[i]);
        }
        const std::vector<FetchedText> fetched =
            missing.empty() ? std::vector<FetchedText>() : fetcher_->FetchAll(missing, page, kMaxStylesheetBytes);
        // m walks fetched in step with missing, so this relies on FetchAll answering in the order
        // of missing. m advances for every uncached sheet, requested or not, and entries beyond
        // fetched.size() stay unknown.
        for (std::size_t i = next, m = 0; i < waveEnd; ++i)
        {
            if (known[i - next])
                continue;
            // A sheet that cannot be requested is not cached: it is tried again when a later page names it.
            if (m < fetched.size() && fetched[m].requested)
            {
                lines[i - next] = SheetReferences(stylesheetQueue_[i], fetched[m].body);
                stylesheets_.Store(stylesheetQueue_[i], lines[i - next]);
                known[i - next] = true;
            }
            ++m;
        }
        for (std::size_t i = next; i < waveEnd; ++i)
        {
            if (known[i - next])
                FollowReferences(lines[i - next]);
        }
        next = waveEnd;
    }
    pageUrl = page;
}

void ExtendedLinkPass::FollowReferences(std::string_view lines)
{
    std::size_t pos = 0;
    while (pos < lines.size())
    {
        const std::size_t lineEnd = std::min(lines.find('\n', pos), lines.size());
        const std::string_view line = lines.substr(pos, lineEnd - pos);
        pos = lineEnd + 1;
        if (line.size() < 2)
            continue;
        if (line.front() == 'i')
            QueueStylesheet(line.substr(1));
        else
            Keep(line.substr(1));
    }
}

// Builds the cached line form that FollowReferences reads. Imports are always recorded; other
// references are recorded unless their class is kNotFollowedClass.
std::string ExtendedLinkPass::SheetReferences(const std::string& url, std::string_view text)
{
    std::string lines;
    FindCssReferences(text, references_);
    // A sheet's addresses are relative to the sheet, not to the page that links it.
    const std::string page = pageUrl;
    pageUrl = url;
    for (const CssReference& reference : references_)
    {
        const char* absolute = MakeAbsoluteUrl(reference.url);
        if (absolute == nullptr || (!reference.import && ClassifyByExtension(absolute) == kNotFollowedClass))
            continue;
        lines += reference.import ? 'i' : 'u';
        lines += absolute;
        lines += '\n';
    }
    pageUrl = page;
    return lines;
}

} // namespace fotorake
