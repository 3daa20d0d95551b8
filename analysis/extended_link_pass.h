#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/css_references.h"
#include "analysis/markup_tag_reader.h"
#include "analysis/page_parser.h"
#include "analysis/script_cache.h"
#include "analysis/script_fetcher.h"
#include "analysis/srcset.h"

namespace fotorake
{

class DataBlockLinks;
class OfferedUrls;

// A picture shown inside a link to a picture ("<a href=big.jpg><img src=small.jpg></a>"): galleries
// show a preview that way and link its original. Both absolute.
struct PreviewPair
{
    std::string preview;
    std::string original;
};

// The links today's pages hide from the markup scanner: srcset candidates, lazy-loading data-*
// attributes, backgrounds, og:image and twitter:image, image_src, url(...) in style attributes, style
// blocks and linked style sheets (with their @import), inline frames, frames and meta refreshes; inline
// data blocks go to the DataBlockLinks set on it. It reads
// the page as it came, before the scanner edits it, and offers its links after the scanner's, only
// addresses the page has not offered yet: the scanner's own links stay exactly as they were. Used only
// on the thread of its worker.
class ExtendedLinkPass : public PageParser
{
public:
    // A linked style sheet is read up to 1 MiB; its references are cached, not its text.
    static constexpr std::size_t kMaxStylesheetBytes = std::size_t{1} << 20;
    // Style sheets looked at per page, @import included, so that an import chain cannot run on.
    static constexpr std::size_t kMaxStylesheetsPerPage = 16;

    // Where linked style sheets are fetched from; none: only the page's own styles are read.
    void SetStylesheetFetcher(ScriptFetcher* fetcher) { fetcher_ = fetcher; }
    // Where the page's inline data blocks are handed as they are read; none: they are passed over.
    void SetDataBlocks(DataBlockLinks* blocks) { dataBlocks_ = blocks; }
    // Of a srcset, only the largest candidate is offered rather than every one.
    void SetLargestSrcsetOnly(bool largest) { largestOnly_ = largest; }

    // Reads the page as it came, before the markup scanner edits it; what it finds waits for OfferLinks.
    void ReadPage(std::string_view page, std::string_view url, int task, int pageLevel);
    // Tells `offered` which addresses OfferLinks will ask about, when that is known before the linked
    // style sheets are read: only the markup's addresses of those lengths need keeping.
    void ExpectLinks(OfferedUrls& offered) const;
    // Offers what ReadPage found, then what the page's linked style sheets name, to linkSink as links of
    // level pageLevel + 1: each address once and none that `offered` already holds. `linkText` goes with
    // links whose element has no useful alt text.
    void OfferLinks(std::string_view linkText, OfferedUrls& offered);
    // The previews the last page read shows inside links to their originals, in page order.
    [[nodiscard]] const std::vector<PreviewPair>& PreviewPairs() const { return pairs_; }

private:
    void HandleTag(const MarkupTag& tag);
    // An attribute whose name begins with b, s or d, of the element `tagName`.
    void HandleAttribute(std::string_view tagName, const MarkupAttribute& attribute);
    // An element whose name begins with i, f, m, l or s.
    void HandleElement(const MarkupTag& tag);
    void HandleMeta(const MarkupTag& tag);
    void HandleLink(const MarkupTag& tag);
    // An "a" element: whether it links a picture, whose previews may follow until its end tag.
    void HandleAnchor(const MarkupTag& tag);
    // An img or source element inside a link to a picture.
    void NotePreviews(const MarkupTag& tag);
    void NotePreview(std::string_view text);
    // The value with its character references decoded, in a scratch string valid until the next call.
    [[nodiscard]] const std::string& Decoded(std::string_view raw);
    void OfferValue(std::string_view raw);
    void OfferSrcset(std::string_view raw);
    void OfferPictureValue(std::string_view raw);
    void OfferCss(std::string_view css, bool followImports);
    // Resolves text against the page and keeps it for OfferLinks.
    void OfferText(std::string_view text);
    // Keeps an absolute address for OfferLinks, with the current element's alt text.
    void Keep(std::string_view url);
    // The current element's alt text into `into` when it is an img or input with a useful one.
    [[nodiscard]] bool AltText(std::string& into);
    void QueueStylesheet(std::string_view absoluteUrl);
    void FollowStylesheets();
    // Queues the imports and keeps the pictures of one sheet's reference lines.
    void FollowReferences(std::string_view lines);
    // The reference lines of the sheet at `url` whose text is `text`.
    [[nodiscard]] std::string SheetReferences(const std::string& url, std::string_view text);

    ScriptFetcher* fetcher_ = nullptr;
    DataBlockLinks* dataBlocks_ = nullptr;
    bool largestOnly_ = false;
    // The linked style sheets fetched lately, kept from page to page: per sheet one line per reference,
    // 'u' (a picture) or 'i' (an import) followed by its absolute address.
    ScriptCache stylesheets_;
    // A link found, waiting for OfferLinks; kept in place from page to page so that its strings keep
    // their storage.
    struct FoundLink
    {
        std::string url;
        std::string text;
        bool ownText = false; // text is the element's; else the page's link text goes with it
    };
    std::vector<FoundLink> found_;
    std::size_t foundCount_ = 0;
    const MarkupTag* currentTag_ = nullptr; // none while linked sheets are read
    int taskId_ = 1;
    int level_ = 0;
    MarkupTag tag_;
    std::string value_;
    std::vector<SrcsetCandidate> candidates_;
    std::vector<CssReference> references_;
    std::vector<std::string> stylesheetQueue_; // absolute addresses of this page's sheets, in order
    LinkRecord offeredLink_;
    std::vector<PreviewPair> pairs_;
    std::string openOriginal_;         // the picture the link being read points to; empty outside one
    std::size_t anchorEnds_ = 0;       // "</a>" end tags read so far on the page
    std::size_t anchorEndsAtOpen_ = 0; // and when the open link began
    std::size_t pairsAtOpen_ = 0;      // pairs found before the open link
};

} // namespace fotorake
