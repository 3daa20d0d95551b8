#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/script_rewriter.h"

using namespace fotorake;

namespace
{
std::string Rewrite(const std::string& script, std::size_t bufferSize = 262144)
{
    std::vector<char> buffer(bufferSize);
    return RewriteScript(script, buffer);
}

std::vector<std::string> Statements(std::string text)
{
    std::vector<std::string> statements;
    int pos = 0;
    const int end = static_cast<int>(text.size());
    while (pos < end)
        statements.push_back(ReadStatement(text.data(), pos, end));
    return statements;
}

struct StatementCase
{
    const char* script;
    std::vector<std::string> statements;
};

const StatementCase kStatementCases[] = {
    {"a = 1\r\nb = 2\n", {"a = 1", "b = 2"}},
    {"a = 1; b = 2;", {"a = 1;", "b = 2;"}},
    {"if (x) { y }", {"if (x) {", "y }"}},
    {"case 1: go()\n", {"case 1:", "go()"}},
    // Strings, groups, comments and conditionals do not end a statement.
    {"s = \"a;b\\\"c\" + 'd;e';", {"s = \"a;b\\\"c\" + 'd;e';"}},
    {"f(a,\nb); g()\n", {"f(a, b);", "g()"}},
    {"x = a ? b : c;", {"x = a ? b : c;"}},
    {"x = 1 // note\r\n\r\ny = 2;", {"x = 1 // note\r\n\r\ny = 2;"}},
    {"x /* a; b */ = 1;", {"x /* a; b */ = 1;"}},
    {"a = b / c;", {"a = b / c;"}},
    {"v = a _\r\n  + b\n", {"v = a      + b"}},
    {"my_var = 1\n", {"my_var = 1"}},
    // A string cut short by a line break ends the statement with the break.
    {"s = \"open\nx;", {"s = \"open\n", "x;"}},
    {"<!-- hide\r\nx=1;", {"<!-- hide\r", "x=1;"}},
    {"a < b;", {"a < b;"}},
    // The unfinished tail of a text is dropped; a plain last line is kept.
    {"go(1", {""}},
    {"window.open(u)", {""}},
    {"s = 'abc", {""}},
    {"x = 1 // end", {""}},
    {"x = a ? b", {""}},
    {"last line", {"last line"}},
    {"  \t\r\n", {""}},
};
} // namespace

TEST(ReadStatement, SplitsScriptTextIntoStatements)
{
    for (const StatementCase& c : kStatementCases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Statements(c.script), c.statements);
    }
}

TEST(ExtractNavTarget, FindsTheExpressionAKeywordNavigatesTo)
{
    struct Case
    {
        const char* statement;
        const char* keyword;
        const char* target;
        const char* statementAfter;
    };
    const Case cases[] = {
        {"location.href = \"next.html\";", "href", " 'next.html'", "location.href = 'next.html';"},
        {"window.open(url, \"win\");", "open", "url", nullptr},
        {"window.open(a(b), c);", "open", "a(b)", nullptr},
        {"navigate(\"a.html\")", "navigate", "'a.html'", "navigate('a.html')"},
        {"top.location=u;", "location", "u", nullptr},
        {"location.href = x\r\n", "href", "", nullptr},
        {"location = (u)\nx", "location", " (u", nullptr},
        {"window.navigate2(u)", "navigate2", "u", nullptr},
        // Nothing between the parentheses, no terminator, or the keyword inside a string: no target.
        {"document.open();", "open", "", nullptr},
        {"location.href = \"next.html\"", "href", "", "location.href = 'next.html'"},
        {"document.write(\" open(x)\");", "open", "", nullptr},
        {"reopen(x);", "open", "", nullptr},
        {"x.opener = 1;", "open", "", nullptr},
        {"a = 'x';", "open", "", nullptr},
        {"go(location)", "location", "", nullptr},
        // A keyword at the very start is taken without looking at its neighbours.
        {"openWin(u);", "open", "Win(u)", nullptr},
        {"LOCATION.HREF='A.html';", "href", "'A.html'", nullptr},
        // ...but a keyword at the start followed by '.' is an object whose member is used, not a target.
        {"location.assign('a.html');", "location", "", nullptr},
        // Arrow functions, comparisons and a request's open navigate nowhere.
        {"list.forEach(href => add(href));", "href", "", nullptr},
        {"if (a.href == b) go();", "href", "", nullptr},
        {"if (location === 'x') go();", "location", "", nullptr},
        {"xhr.open('GET', 'api/links.json');", "open", "", nullptr},
        {"request.open( \"Post\" , url, true);", "open", "", nullptr},
        {"window.open('get.html', 'w');", "open", "'get.html'", nullptr},
        {"window.open('GET');", "open", "'GET'", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.statement);
        std::string statement = c.statement;
        EXPECT_EQ(ExtractNavTarget(statement, c.keyword), c.target);
        EXPECT_EQ(statement, c.statementAfter != nullptr ? c.statementAfter : c.statement);
    }
}

TEST(RewriteScript, TurnsNavigationsIntoWrittenAnchorsAndDropsDialogs)
{
    struct Case
    {
        const char* script;
        const char* rewritten;
    };
    const Case cases[] = {
        {"location.href = \"next.html\";", "document.writeln(\"<a href=\"+ 'next.html'+\"></a>\")\r\n"},
        {"window.open(url, \"win\");", "document.writeln(\"<a href=\"+url+\"></a>\")\r\n"},
        {"window.open(a(b), c);", "document.writeln(\"<a href=\"+a(b)+\"></a>\")\r\n"},
        // Without its semicolon the statement is copied through, its double quotes turned single.
        {"location.href = \"next.html\"\n", "location.href = 'next.html'\r\n"},
        {"alert(\"hi\");\nmyalert = 1;\nx = 2;", "x = 2;\r\n"},
        {"if (confirm('go?')) self.close();\nwindow.focus();", ""},
        {"var fso = new ActiveXObject(\"Scripting.FileSystemObject\");", ""},
        // document.open() has no target, so the later keywords are tried and the statement stays.
        {"document.open();", "document.open();\r\n"},
        {"document.open(); location = \"a.html\";",
         "document.open();\r\ndocument.writeln(\"<a href=\"+ 'a.html'+\"></a>\")\r\n"},
        {"var n = 3;\n\nn++;", "var n = 3;\r\nn++;\r\n"},
        // Handler text: the navigation is rewritten and the "return" after it stays a statement of its own.
        {"location.href='a.html'; return false;",
         "document.writeln(\"<a href=\"+'a.html'+\"></a>\")\r\nreturn false;\r\n"},
        {"window.location = 'a.html'; return false",
         "document.writeln(\"<a href=\"+ 'a.html'+\"></a>\")\r\nreturn false\r\n"},
        {"if (c) { location.href = 'a.html'; } return(true);",
         "if (c) {\r\ndocument.writeln(\"<a href=\"+ 'a.html'+\"></a>\")\r\n}\r\nreturn(true);\r\n"},
        {"location.assign('a.html'); return false;", "location.assign('a.html');\r\nreturn false;\r\n"},
        // White space after the last statement reads as one more, empty statement.
        {"x = 1;\n", "x = 1;\r\n\r\n"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Rewrite(c.script), c.rewritten);
    }
}

TEST(RewriteScript, TextLongerThanTheWorkBufferIsRewrittenWhole)
{
    std::string script;
    int last = 0;
    for (; script.size() < 700000; ++last)
        script += "var v" + std::to_string(last) + " = f(" + std::to_string(last) + ");\nlocation.href = \"p" +
                  std::to_string(last) + ".html\";\n";
    const std::string expected = Rewrite(script, script.size() + 1);
    EXPECT_NE(expected.find("'p0.html'"), std::string::npos);
    EXPECT_NE(expected.find("'p" + std::to_string(last - 1) + ".html'"), std::string::npos);
    // Windows of the parser's buffer, and of a buffer barely larger than one statement, give the same.
    EXPECT_EQ(Rewrite(script), expected);
    EXPECT_EQ(Rewrite(script, 40), expected);
}
