#include <string>

#include <gtest/gtest.h>

#include "analysis/element_cutter.h"

using namespace fotorake;

namespace
{
enum class Cutter
{
    Script,
    Form,
    Select
};

struct CutCase
{
    Cutter cutter;
    const char* page; // the body starts at offset 0
    const char* body;
    const char* rest; // what the page holds afterwards
};

const CutCase kCutCases[] = {
    {Cutter::Script, "var a=1;</script>rest", "var a=1;", "rest"},
    {Cutter::Script, "x</SCRIPT  >rest", "x", "rest"},
    {Cutter::Script, "x< /script>rest", "x", "rest"},
    {Cutter::Script, "x</ script>rest", "x</ script>rest", ""},
    // Nested elements of the same name are counted; the name is matched as a prefix.
    {Cutter::Script, "a<script>b</script>c</script>rest", "a<script>b</script>c", "rest"},
    {Cutter::Script, "a<scripts>b</script>rest", "a<scripts>b</script>rest", ""},
    // An element that is never closed runs to the end of the page.
    {Cutter::Script, "abc<a href=x.html>", "abc<a href=x.html>", ""},
    {Cutter::Script, "</script>rest", "", "rest"},
    // Strings and comments hide a closing tag from the script cutter.
    {Cutter::Script, "w('</script>');</script>r", "w('</script>');", "r"},
    {Cutter::Script, "w(\"a\\\"</script>\");</script>r", "w(\"a\\\"</script>\");", "r"},
    {Cutter::Script, "/* </script> */</script>r", "/* </script> */", "r"},
    // A line comment ends at a line break or at '>'; "//" after ':' is no comment.
    {Cutter::Script, "x//</script>\ny</script>r", "x//</script>\ny", "r"},
    {Cutter::Script, "u='http://h'</script>r", "u='http://h'", "r"},
    {Cutter::Script, "u=http://h</script>r", "u=http://h", "r"},
    // A string cut short by a line break goes on at the break.
    {Cutter::Script, "a='x\n</script>r", "a='x\n", "r"},
    {Cutter::Form, "<input name=q><a href=x.html>x</a></FORM>rest", "<input name=q><a href=x.html>x</a>", "rest"},
    {Cutter::Form, "'</form>'</form>r", "'", "'</form>r"},
    {Cutter::Form, "<form>a</form>b</form>r", "<form>a</form>b", "r"},
    {Cutter::Select, "<option value=1>One</select>r", "<option value=1>One", "r"},
    {Cutter::Select, "<option>never closed", "<option>never closed", ""},
};
} // namespace

TEST(ElementCutter, CutsTheBodyAndItsClosingTagOutOfThePage)
{
    for (const CutCase& c : kCutCases)
    {
        SCOPED_TRACE(c.page);
        std::string text = c.page;
        PageBuffer page;
        page.Reset(text.data(), static_cast<int>(text.size()));
        int pos = 0;
        std::string body;
        switch (c.cutter)
        {
        case Cutter::Script:
            body = CutScriptBody(page, pos);
            break;
        case Cutter::Form:
            body = CutFormBody(page, pos);
            break;
        case Cutter::Select:
            body = CutSelectBody(page, pos);
            break;
        }
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(pos, 0);
        page.Finish();
        EXPECT_EQ(std::string(page.Data(), static_cast<std::size_t>(page.End())), c.rest);
        EXPECT_EQ(text.c_str(), std::string(c.rest)) << "the page ends with a NUL";
    }
}

TEST(ElementCutter, KeepsWhatPrecedesTheBody)
{
    std::string text = "head<p>body</select>tail";
    PageBuffer page;
    page.Reset(text.data(), static_cast<int>(text.size()));
    int pos = 7;
    EXPECT_EQ(CutSelectBody(page, pos), "body");
    EXPECT_EQ(pos, 7);
    page.Finish();
    EXPECT_EQ(text.c_str(), std::string("head<p>tail"));
}
