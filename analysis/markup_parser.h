#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/page_buffer.h"
#include "analysis/page_parser.h"
#include "analysis/script_cache.h"
#include "analysis/script_fetcher.h"

namespace fotorake
{

// One attribute of the tag being handled.
struct TagAttribute
{
    std::string name;  // lower-cased
    std::string value; // double quotes turned into spaces, trimmed
    int offset = 0;    // where the attribute's name token began in the page
};

// The markup scanner of one download worker: finds the links a page's tags carry and hands them to
// linkSink, and collects the page's scripts, event handlers, forms and selects into the scripted
// document for the script sandbox. It is a byte scanner, not an HTML parser: twelve tag names are
// recognised, quotes delimit nothing when tags are looked for, and script, form and select bodies are
// cut out of the page in place. Used only on the thread of its worker.
class MarkupParser : public PageParser
{
public:
    // A page read alone is cut to 262,143 bytes: a page buffer of 256 KiB keeps one byte for the
    // terminating NUL.
    static constexpr int kMaxPageBytes = 262143;
    // A crawl reads pages up to its own bound, which is at most 1 GiB; offsets stay within an int.
    static constexpr std::size_t kLargestPageBytes = std::size_t{1} << 30;
    static constexpr int kWorkBufferBytes = 262144;
    // Once a page's collected script text holds 8 MiB, its further external scripts are dropped, so a
    // page naming thousands of scripts cannot exhaust memory.
    static constexpr std::size_t kMaxScriptText = std::size_t{8} << 20;

    // The twelve tag names the scanner handles.
    enum class Tag
    {
        Other,
        Script,
        A,
        Form,
        Input,
        Frame,
        Area,
        Meta,
        Img,
        Body,
        Embed,
        Select,
        Title
    };

    MarkupParser();
    ~MarkupParser() override;

    // Analyses one page: its links go to linkSink, the scripted document to ScriptDocument. The page is
    // edited in place (element bodies are cut out); at most kLargestPageBytes of it are read. Returns 1, or 0
    // when an error (exhausted memory) escaped the analysis.
    [[nodiscard]] int ParsePage(std::span<char> page, std::string_view url, std::string_view inherited, int task,
                                int pageLevel);

    // Where external scripts are fetched from; none: they are not fetched.
    void SetScriptFetcher(ScriptFetcher* fetcher) { scriptFetcher_ = fetcher; }
    // 0: the scripted document stays empty.
    void SetScriptSupport(int support) { scriptSupport_ = support; }

    // What the last page gave: forms and rewritten scripts for the sandbox (empty when unused), its title,
    // and the pieces the scripted document is built from.
    [[nodiscard]] const std::string& ScriptDocument() const { return scriptDocument_; }
    [[nodiscard]] const std::string& PageTitle() const { return pageTitle_; }
    [[nodiscard]] const std::string& Scripts() const { return scripts_; }     // script blocks
    [[nodiscard]] const std::string& FormsHtml() const { return formsHtml_; } // form, select and input markup
    [[nodiscard]] const std::string& Handlers() const { return handlers_; }   // event handlers and script URLs
    // The external scripts fetched lately, kept from page to page.
    [[nodiscard]] const ScriptCache& CachedScripts() const { return scriptCache_; }

private:
    void ParseTags();
    [[nodiscard]] bool NextTag(int& pos);
    void ParseAttributes(int pos, int limit);
    // Attributes are recycled from tag to tag, so that their strings keep their storage.
    [[nodiscard]] TagAttribute& AddAttribute();
    void ClearAttributes();
    [[nodiscard]] int HandleTag(int pos);
    [[nodiscard]] int HandleScriptTag(int pos);
    void HandleLinkAttribute(const TagAttribute& attribute, int& pos);
    [[nodiscard]] int HandleObjectTag(int& pos);
    void HandleInputTag();
    void AddFormButtonHandlers(std::string_view formBody);
    void EmitLink(const std::string& value, int& pos, const std::string& alternativeText);
    void AddLanguageAttributes();
    void AddExternalScript();
    void FetchExternalScript();
    void BuildScriptDocument();

    std::string scriptDocument_;
    ScriptFetcher* scriptFetcher_ = nullptr;
    int scriptSupport_ = 1;
    std::string pageTitle_;
    std::string inheritedText_; // text of the link that led to the page, kept when 8 bytes or longer
    ScriptCache scriptCache_;
    std::string tagName_; // lower-cased
    std::vector<TagAttribute> attributes_;
    int taskId_ = 1;
    std::string scripts_;
    std::string formsHtml_;
    std::string handlers_;
    int level_ = 0;
    PageBuffer page_;
    Tag tag_ = Tag::Other;  // the kind of tagName_
    std::string scriptUrl_; // the absolute URL of the external script the current tag names
    std::vector<TagAttribute> spareAttributes_;
    LinkRecord offeredLink_; // handed to linkSink; kept so that its strings' storage serves every link
    std::unique_ptr<char[]> workBuffer_;
};

} // namespace fotorake
