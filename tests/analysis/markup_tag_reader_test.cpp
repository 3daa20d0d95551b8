/*
 * Checks MarkupTagReader by flattening each start tag it yields into one text line and comparing
 * the lines with what each page should give. ReadTags drives the reader: Next fills one MarkupTag
 * per call until it answers false, and each tag's name, attributes and any raw body become a line.
 * The table test covers quoting, case, bare attributes, comments, end tags, declarations, raw-text
 * elements and unfinished tags. The offset test shifts the same markup by 0 to 39 bytes to catch
 * searches whose result depends on where the tag falls.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/markup_tag_reader.h"

using namespace fotorake;

namespace
{
// A page's start tags as "name a=1 b=2" lines, a style or script body as "{...}".
std::vector<std::string> ReadTags(std::string_view page)
{
    std::vector<std::string> tags;
    MarkupTagReader reader(page);
    MarkupTag tag;
    while (reader.Next(tag))
    {
        std::string line(tag.name);
        // An attribute with no value prints as "name=", so in these lines a bare attribute and an
        // empty value look the same.
        for (const MarkupAttribute& attribute : tag.attributes)
            line += " " + std::string(attribute.name) + "=" + std::string(attribute.value);
        // The body is empty for title and textarea too: their contents are skipped rather than
        // kept, as the title and textarea cases below show.
        if (!tag.rawText.empty())
            line += " {" + std::string(tag.rawText) + "}";
        tags.push_back(line);
    }
    return tags;
}

struct ReaderCase
{
    std::string page;
    std::vector<std::string> tags;
};

TEST(MarkupTagReader, ReadsTagsAsABrowserTokenisesThem)
{
    // In the fourth case, "=x ==y" becomes one attribute named "=x" whose value is "=y", as a
    // browser reads it. In the "< a> <1> <a" case, "< a>" and "<1>" are not tags, while a tag cut
    // off by the page end is still yielded, so the lone "a" line comes from the trailing "<a".
    const std::vector<ReaderCase> cases = {
        {"<img src=\"a.jpg\" alt='x > y'><b>", {"img src=a.jpg alt=x > y", "b"}},
        {"<A HREF=x.html\tTarget = _top >", {"A HREF=x.html Target=_top"}},
        {"<input checked disabled type=image/>", {"input checked= disabled= type=image/"}},
        {"<a =x ==y b\"c=d>", {"a =x==y b\"c=d"}},
        {"<p><!-- <img src=hidden.jpg> --><i>", {"p", "i"}},
        {"</td><?xml x?><!DOCTYPE html><br/>", {"br"}},
        {"<script>if (a<b) x='<img src=s.jpg>'</SCRIPT><u>", {"script {if (a<b) x='<img src=s.jpg>'}", "u"}},
        {"<style>.a{background:url(b.png)}</style><title><p></title>", {"style {.a{background:url(b.png)}}", "title"}},
        {"<textarea><img src=t.jpg>", {"textarea"}},
        {"< a> <1> <a", {"a"}},
        {"<img src=\"never closed>", {"img src=never closed>"}},
        {"<img src=", {"img src="}},
    };
    for (const ReaderCase& test : cases)
        EXPECT_EQ(ReadTags(test.page), test.tags) << test.page;
}

// The searches move sixteen bytes a step where they can: a tag read the same wherever it falls.
TEST(MarkupTagReader, ReadsTheSameAtEveryOffsetAndAtThePageEnd)
{
    // The img holds a quoted '>' in title and is followed by a comment and an end tag, so a block
    // search that misreads a boundary would split the img or yield extra tags.
    const std::string tag = "<img data-src='p/q.jpg' title=\"a>b\" width=10><!-- c --></a><br>";
    const std::vector<std::string> expected = {"img data-src=p/q.jpg title=a>b width=10", "br"};
    for (std::size_t offset = 0; offset < 40; ++offset)
    {
        const std::string text(offset, 'x');
        EXPECT_EQ(ReadTags(text + tag), expected) << offset;
        EXPECT_EQ(ReadTags(text + tag + text), expected) << offset;
        // The tag is cut off inside a quoted value made of offset '>' bytes, so the open quote
        // must carry the value to the page end at every length, including zero, where the line is
        // "a title=".
        EXPECT_EQ(ReadTags(text + "<a title='" + std::string(offset, '>')),
                  std::vector<std::string>{"a title=" + std::string(offset, '>')})
            << offset;
    }
}
} // namespace
