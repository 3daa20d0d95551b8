#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/page_buffer.h"
#include "analysis/script_cache.h"
#include "analysis/script_fetcher.h"
#include "analysis/x_parser.h"

// One attribute of the tag being handled.
struct COptions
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
class CHtmlParser : public CXParser
{
public:
    // Pages are cut to 262,143 bytes: a page buffer of 256 KiB keeps one byte for the terminating NUL.
    static constexpr int kMaxPageBytes = 262143;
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

    CHtmlParser();
    ~CHtmlParser() override;

    // Analyses one page: its links go to linkSink, the scripted document to scriptDocument. The page is
    // edited in place (element bodies are cut out); at most kMaxPageBytes of it are read. Returns 1, or 0
    // when an error (exhausted memory) escaped the analysis. scriptSupport is set by the caller.
    [[nodiscard]] int ParsePage(std::span<char> page, std::string_view url, std::string_view inherited, int task,
                                int pageLevel);

    std::string scriptDocument;        // forms and rewritten scripts, for the sandbox; empty when unused
    ScriptFetcher* transfer = nullptr; // fetches external scripts; none: they are not fetched
    int scriptSupport = 1;             // 0: the scripted document stays empty
    std::string pageTitle;
    std::string inheritedText; // text of the link that led to the page, kept when 8 bytes or longer
    ScriptCache scriptCache;   // kept from page to page
    std::string tagName;       // lower-cased
    std::vector<COptions> attributes;
    int taskId = 1;
    std::string scripts;   // script blocks
    std::string formsHtml; // form, select and input markup
    std::string handlers;  // event handlers and script URLs as script blocks
    int level = 0;

private:
    void ParseTags();
    [[nodiscard]] bool NextTag(int& pos);
    void ParseAttributes(int pos, int limit);
    // Attributes are recycled from tag to tag, so that their strings keep their storage.
    [[nodiscard]] COptions& AddAttribute();
    void ClearAttributes();
    [[nodiscard]] int HandleTag(int pos);
    [[nodiscard]] int HandleScriptTag(int pos);
    void HandleLinkAttribute(const COptions& attribute, int& pos);
    [[nodiscard]] int HandleObjectTag(int& pos);
    void HandleInputTag();
    void EmitLink(const std::string& value, int& pos, const std::string& alternativeText);
    void AddLanguageAttributes();
    void AddExternalScript();
    void FetchExternalScript();
    void BuildScriptDocument();

    PageBuffer page_;
    Tag tag_ = Tag::Other;  // the kind of tagName
    std::string scriptUrl_; // the absolute URL of the external script the current tag names
    std::vector<COptions> spareAttributes_;
    _LinkInfo offeredLink_; // handed to linkSink; kept so that its strings' storage serves every link
    std::unique_ptr<char[]> workBuffer_;
};
