// Scripts run in the page they came with: they find the elements written in its markup, and what they
// change there is theirs, while what the page wrote and they left alone stays the markup pass's.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/page_analysis.h"
#include "tests/analysis/scriptbox_helpers.h"

using namespace fotorake;

namespace
{
std::vector<std::string> LinkUrls(const LinkList& list)
{
    std::vector<std::string> urls;
    for (const LinkRecord& link : list.links)
        urls.push_back(link.url);
    return urls;
}

std::vector<std::string> Distinct(std::vector<std::string> urls)
{
    std::sort(urls.begin(), urls.end());
    urls.erase(std::unique(urls.begin(), urls.end()), urls.end());
    return urls;
}

TEST(ScriptboxPageMarkup, ScriptsActOnTheElementsWrittenInThePage)
{
    ScriptboxPool pool(RealScriptbox());
    PageAnalysis analyst(&pool);
    LinkList markup;
    LinkList scripted;
    analyst.SetLinkSinks(&markup, &markup, &scripted);
    std::string page = R"(<html><head><title>Written</title></head><body onload="document.title = 'loaded'">
        <a href="static.html">static</a><img src="shown.jpg">
        <ul id="list" data-prefix="made/"></ul>
        <img class="lazy" src="blank.gif" data-n="1"><p><img class="lazy" data-n="2"></p>
        <a id="next" href="page2.html">next</a>
        <form name="f" action="go.cgi"><select name="s" onchange="location = this.value">
          <option value="opt.html">o</option></select></form>
        <script>
        var list = document.getElementById('list');
        var made = document.createElement('img'); made.src = list.dataset.prefix + list.tagName + '.jpg';
        list.appendChild(made);
        var io = new IntersectionObserver(function (entries) {
            entries.forEach(function (entry) { entry.target.src = 'lazy/' + entry.target.dataset.n + '.jpg'; });
        });
        document.querySelectorAll('img.lazy').forEach(function (img) { io.observe(img); });
        document.querySelector('#next').href = 'page' + document.querySelectorAll('a, img').length + '.html';
        </script></body></html>)";
    ASSERT_EQ(analyst.Analyse(page, "http://h/d/p.html", {}, 1, 0, 1), 1);

    // Six anchors and pictures when the last line ran: 2 anchors and 3 pictures written, 1 picture made.
    EXPECT_EQ(Distinct(LinkUrls(scripted)),
              (std::vector<std::string>{"http://h/d/lazy/1.jpg", "http://h/d/lazy/2.jpg", "http://h/d/made/UL.jpg",
                                        "http://h/d/opt.html", "http://h/d/page6.html"}));
    // The form is the page's once: its list's one option is chosen once.
    const auto scriptedUrls = LinkUrls(scripted);
    EXPECT_EQ(std::count(scriptedUrls.begin(), scriptedUrls.end(), "http://h/d/opt.html"), 1);
    const auto written = LinkUrls(markup);
    for (const char* url : {"http://h/d/static.html", "http://h/d/shown.jpg", "http://h/d/page2.html"})
        EXPECT_NE(std::find(written.begin(), written.end(), url), written.end()) << url;
}

// Without the page (a document alone), the scripts find none of its elements, as before.
TEST(ScriptboxPageMarkup, ADocumentAloneHasNoPageElements)
{
    ScriptboxPool pool(RealScriptbox());
    const std::string document = "<script>location = 'found-' + (document.getElementById('list') !== null);</script>";
    const auto alone = pool.Analyse(document);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(UrlsOf(*alone), std::vector<std::string>{"found-false"});
    const auto inPage = pool.Analyse(document, {}, "<body><ul id=list><li><a href=kept.html>k</a></ul>");
    ASSERT_TRUE(inPage.has_value());
    EXPECT_EQ(UrlsOf(*inPage), std::vector<std::string>{"found-true"});
}
} // namespace
