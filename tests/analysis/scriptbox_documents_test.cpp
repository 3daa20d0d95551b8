// Scripted documents run in the real helper, each with the entries it must produce in arrival order:
// navigations while the scripts run, then the walk of the document, the list handlers, the walk again.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/analysis/scriptbox_helpers.h"

using namespace fotorake;

namespace
{
// One scripted page and the exact entries the real helper must return for it, in arrival order.
struct DocumentCase
{
    const char* name;
    const char* document;
    // Entries compare by tag, URL, text and post data. URLs stay as the document wrote them, so
    // relative ones are not resolved here.
    std::vector<ScriptboxEntry> entries;
};

// Lets gtest name a failing case by its name instead of printing the whole struct.
void PrintTo(const DocumentCase& value, std::ostream* out)
{
    *out << value.name;
}

// The document's links appear twice: once from each walk.
std::vector<ScriptboxEntry> Twice(const std::vector<ScriptboxEntry>& walked)
{
    // Copies the walked links and appends them once more, keeping the order within each walk.
    std::vector<ScriptboxEntry> both = walked;
    both.insert(both.end(), walked.begin(), walked.end());
    return both;
}

// Navigations come before the walks, so cases that have both build their list as Then(navigations,
// Twice(walked)).
std::vector<ScriptboxEntry> Then(std::vector<ScriptboxEntry> first, const std::vector<ScriptboxEntry>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A navigation is an A entry with no text. A POST form sends its fields as post data, with '+' for
// a space and %26 for '&', leaving out an unchecked checkbox and the submit button. A GET form
// replaces the action's query and fragment with its fields, as in list.cgi?n=a+b&s=2&t=line.
ScriptboxEntry Nav(const char* url, const char* postData = "")
{
    return {"A", url, "", postData};
}

// The cases fix the helper's behaviour. Timers fire by due time: 10 ms, then the interval's second
// tick at 2000 ms, then 5000 ms. confirm answers false and prompt answers null. A throwing block
// stops only itself, and link text is cut to 64 bytes. An about:blank prefix is removed, leaving
// "#top", and an about:blank frame gives no entry. Cookies read back as "k=v; k2=w".
const DocumentCase kDocuments[] = {
    {"AnchorsRelativeAndAbsolute",
     "<script>document.write('<a href=\"next.html\">Next page</a>');\n"
     "document.writeln(\"<a href=http://h/abs.html>Absolute</a>\")</script>",
     Twice({{"A", "next.html", "Next page", ""}, {"A", "http://h/abs.html", "Absolute", ""}})},
    // The form the script rewriter gives navigations: the expression is evaluated at run time.
    {"AnchorsBuiltFromVariables",
     "<SCRIPT language=\"JavaScript\">\r\nvar base = 'gallery/';\r\nfor (var i = 1; i <= 2; i++) {\r\n"
     "document.writeln(\"<a href=\"+ base + 'p' + i + '.html' +\"></a>\")\r\n}\r\n</SCRIPT>\r\n",
     Twice({{"A", "gallery/p1.html", "", ""}, {"A", "gallery/p2.html", "", ""}})},
    {"LocationFromLoadHandler",
     "<script>function go() { location.href = 'onload.html'; }\nwindow.onload = go;</script>",
     {Nav("onload.html")}},
    {"OpenAndLocationFromTimersInDueOrder",
     "<script>setTimeout(\"window.open('late.html', 'w')\", 5000);\n"
     "setTimeout(function () { location.assign('early.html'); }, 10);\n"
     "var n = 0; var t = setInterval(function () { if (++n == 2) { clearInterval(t); top.location = 'tick.html'; } }, "
     "1000);"
     "</script>",
     {Nav("early.html"), Nav("tick.html"), Nav("late.html")}},
    {"PostFormSubmittedByHandler",
     "\r\n<form name=\"search\" method=\"post\" action=\"find.cgi\">\r\n"
     "<input type=\"hidden\" name=\"q\" value=\"red cars&more\">\r\n<input type=\"text\" name=\"page\" value=\"2\">\r\n"
     "<input type=\"checkbox\" name=\"off\"><input type=\"submit\" name=\"go\" value=\"Go\">\r\n</form>\r\n"
     "<script>function send() { document.search.page.value = '3'; document.search.submit(); }\nsend();</script>",
     {Nav("find.cgi", "q=red+cars%26more&page=3")}},
    {"GetFormSubmittedWithItsFields",
     "<form name=f action=\"list.cgi?old=1#x\"><input name=n value=\"a b\"><select name=s><option>one"
     "<option value=\"2\" selected>two</select><textarea name=t>line</textarea></form>"
     "<script>f.submit();</script>",
     {Nav("list.cgi?n=a+b&s=2&t=line")}},
    {"SelectHandlerFiresOncePerOption",
     "<form name=nav><select name=pick onchange=\"location.href=this.options[this.selectedIndex].value\">"
     "<option value=\"p1.html\">One</option><option value=\"p2.html\">Two</option>"
     "<option value=\"http://h/p3.html\">Three</option></select></form>",
     {Nav("p1.html"), Nav("p2.html"), Nav("http://h/p3.html")}},
    {"DialogsAnswerWithoutShowing",
     "<script>alert('shown?');\nif (confirm('Leave?')) location = 'yes.html'; else location = 'no.html';\n"
     "location = 'prompt-' + prompt('Name?', 'x') + '.html';</script>",
     {Nav("no.html"), Nav("prompt-null.html")}},
    {"ThrowingBlockEndsOnlyItself",
     "<script>undefinedFunction();\ndocument.write('<a href=never.html>x</a>');</script>"
     "<script>document.write('<a href=second.html>Second</a>');</script>",
     Twice({{"A", "second.html", "Second", ""}})},
    // Handler blocks are function bodies: their "return" is legal and what came before it runs once.
    {"HandlerBlocksReturn",
     "<SCRIPT>function go() { location.href = 'go.html'; }\r\nvar c = 1;</SCRIPT>\r\n"
     "<SCRIPT>\r\nlocation.assign('assign.html');\r\nreturn false;\r\n</SCRIPT>\r\n"
     "<SCRIPT language=\"JavaScript\">\r\nif (c) {\r\nlocation = 'if.html';\r\n}\r\nreturn false\r\n</SCRIPT>\r\n"
     "<SCRIPT language=\"JavaScript\">\r\n go();\r\nreturn false;\r\n</SCRIPT>\r\n"
     "<SCRIPT>\r\nreturn false;\r\n</SCRIPT>\r\n"
     "<SCRIPT>\r\nlocation = 'broken.html'; return (;\r\n</SCRIPT>\r\n"
     "<SCRIPT>\r\ndocument.writeln(\"<a href=\"+'written.html'+\"></a>\")\r\nreturn true;\r\n</SCRIPT>\r\n",
     Then({Nav("assign.html"), Nav("if.html"), Nav("go.html")}, Twice({{"A", "written.html", "", ""}}))},
    // A syntax error thrown while a block runs is no compile error: the block is not run again.
    {"SyntaxErrorAtRunTimeEndsTheBlockOnce",
     "<script>location = 'once.html'; JSON.parse('{');</script>",
     {Nav("once.html")}},
    {"ModernSyntaxRuns",
     "<script>const pages = [1, 2].map((n) => `page${n}.html`);\nlet last;\n"
     "for (const p of pages) { document.write(`<a href=\"${p}\">${p}</a>`); last = p; }\n"
     "class Go { constructor(u) { this.u = u; } run() { location.replace(this.u); } }\nnew Go('class.html').run();"
     "</script>",
     Then({Nav("class.html")}, Twice({{"A", "page1.html", "page1.html", ""}, {"A", "page2.html", "page2.html", ""}}))},
    {"VBScriptIsSkipped",
     "<script language=\"VBScript\">document.write \"<a href=vb.html>vb</a>\"</script>"
     "<script language=\"JavaScript1.2\">document.write('<a href=js.html>js</a>')</script>",
     Twice({{"A", "js.html", "js", ""}})},
    {"BlankPrefixIsRemoved",
     "<script>location = 'about:blank#top';\n"
     "document.write('<iframe src=\"about:blank\"></iframe><img src=\" pic.jpg \">');</script>",
     Then({Nav("#top")}, Twice({{"IMG", "pic.jpg", "", ""}}))},
    {"EveryLinkElementIsWalked",
     "<script>document.write('<a href=a.html>' + 'x'.repeat(70) + '</a><area href=m.html><link href=s.css>' +"
     " '<frame src=f.html><iframe src=i.html></iframe><a name=plain>no link</a>');</script>",
     Twice({{"A", "a.html", std::string(64, 'x'), ""},
            {"AREA", "m.html", "", ""},
            {"LINK", "s.css", "", ""},
            {"FRAME", "f.html", "", ""},
            {"IFRAME", "i.html", "", ""}})},
    {"TagWrittenInPieces", "<script>document.write(\"<a href='split.html'>\");\ndocument.write('Split</a>');</script>",
     Twice({{"A", "split.html", "Split", ""}})},
    {"WrittenScriptsRunNext",
     "<script>document.write('<scr' + 'ipt>location = \"inner.html\"</scr' + 'ipt>');\n"
     "location = 'outer.html';</script><script>location = 'last.html';</script>",
     {Nav("outer.html"), Nav("inner.html"), Nav("last.html")}},
    {"HiddenInHtmlComment", "<script><!--\nlocation = 'hidden.html';\n// -->\n</script>", {Nav("hidden.html")}},
    {"NamedElementsAndCollections",
     "<form name=f action=go.cgi><input name=n value=1></form><img name=pic src=old.jpg>"
     "<script>f.n.value = '2'; document.forms[0].action = 'go2.cgi'; document.f.submit();\n"
     "document.pic.src = 'new.jpg'; document.images[0].alt = 'x';\n"
     "location = document.all.length > 3 && document.getElementsByTagName('INPUT').length == 1 ? 'all.html' : 'none';"
     "</script>",
     Then({Nav("go2.cgi?n=2"), Nav("all.html")}, Twice({{"IMG", "new.jpg", "", ""}}))},
    {"ClickFollowsTheAnchor",
     "<script>document.write('<a id=\"l\" href=\"c.html\" onclick=\"location=\\'first.html\\'\">c</a>');\n"
     "document.getElementById('l').click();</script>",
     Then({Nav("first.html"), Nav("c.html")}, Twice({{"A", "c.html", "c", ""}}))},
    {"DomBuiltLinks",
     "<script>var a = document.createElement('a'); a.href = 'made.html'; a.appendChild("
     "document.createTextNode('Made'));\ndocument.body.appendChild(a);\n"
     "document.body.innerHTML += '<a href=\"inner.html\">Inner</a>';</script>",
     Twice({{"A", "made.html", "Made", ""}, {"A", "inner.html", "Inner", ""}})},
    // fetch and XMLHttpRequest go through the harvester (scriptbox_fetch_test.cpp); nothing else leaves.
    {"NothingReachesOut",
     "<script>location = [typeof WebSocket, typeof ActiveXObject, typeof importScripts, typeof EventSource,"
     " typeof navigator.sendBeacon, typeof XMLHttpRequest, typeof fetch].join('-');</script>",
     {Nav("undefined-undefined-undefined-undefined-undefined-function-function")}},
    {"CookiesAreKeptForTheDocument",
     "<script>document.cookie = 'k=v; path=/'; document.cookie = 'k2=w';\n"
     "location = 'c.html?' + document.cookie;</script>",
     {Nav("c.html?k=v; k2=w")}},
};

class ScriptboxDocuments : public testing::TestWithParam<DocumentCase>
{
};

// A script written by document.write runs after the block that wrote it but before the next block,
// as in WrittenScriptsRunNext. A click runs the onclick handler before following the href, as in
// ClickFollowsTheAnchor.
TEST_P(ScriptboxDocuments, ProducesItsEntries)
{
    // Each case builds its own pool from RealScriptbox.
    ScriptboxPool pool(RealScriptbox());
    const auto answer = pool.Analyse(GetParam().document);
    // An empty answer means the helper gave no result; every document here must get one.
    ASSERT_TRUE(answer.has_value());
    // No flag may be set for any of these documents.
    EXPECT_EQ(answer->flags, 0u);
    // Entries are compared whole and in order.
    EXPECT_EQ(answer->entries, GetParam().entries);
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Table, ScriptboxDocuments, testing::ValuesIn(kDocuments),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ScriptboxDocument, NothingCarriesOverToTheNextDocument)
{
    ScriptboxPool pool(RealScriptbox());
    // The first document sets a global and a cookie; the second, run in the same pool, must see
    // neither.
    ASSERT_TRUE(pool.Analyse("<script>var leaked = 1; document.cookie = 'k=v';</script>").has_value());
    const auto answer = pool.Analyse("<script>location = typeof leaked + '?' + document.cookie;</script>");
    ASSERT_TRUE(answer.has_value());
    // typeof leaked is "undefined" and the cookie string is empty, so the only navigation is
    // "undefined?".
    EXPECT_EQ(UrlsOf(*answer), std::vector<std::string>{"undefined?"});
    // One helper served both documents, so nothing carried over even without a new helper.
    EXPECT_EQ(pool.HelperCount(), 1u);
}

TEST(ScriptboxDocument, EightBitPageKeepsItsBytes)
{
    ScriptboxPool pool(RealScriptbox());
    // Latin-1 bytes (not UTF-8) come back as they were, in URL, text and post data.
    const auto answer = pool.Analyse("<form name=f method=post action=x><input name=n value=\"\xE9\"></form>"
                                     "<script>document.write('<a href=\"caf\xE9.html\">Caf\xE9</a>'); f.submit();"
                                     "</script>");
    ASSERT_TRUE(answer.has_value());
    // The single byte stays as it was in the written anchor's URL and text, and is percent-encoded
    // as %E9 in the POST form's data.
    EXPECT_EQ(answer->entries, Then({Nav("x", "n=%E9")}, Twice({{"A", "caf\xE9.html", "Caf\xE9", ""}})));
}
} // namespace
