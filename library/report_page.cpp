#include "library/report_page.h"

#include <string_view>

#include "library/html_text.h"

namespace fotorake
{

namespace
{
constexpr std::string_view kStyleSheet = R"html(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">
<STYLE TYPE="text/css">
.heading {font-family: Arial; font-size: 16pt; font-weight: bold}
TD.clsSummary {font-family: Arial; font-size: 8pt}
TH {text-align: left; background-color: #ccffff; font-family: Arial; font-size: 8pt; cursor: pointer;
    border-style: outset; border-width: 2px; border-color: #99ccff #3366cc #3366cc #99ccff}
TD {vertical-align: top; background-color: #EEE; font-family: Arial; font-size: 8pt}
BODY {font-family: Arial; font-size: 8pt}
A.title {color: black; text-decoration: none}
A.title:hover {color: white; background-color: #3366cc}
</STYLE>)html";

// doSort and the record count drive the data object, whichever serves it. The rest gives browsers
// without the Tabular Data Control the same interface (SortColumn, SortAscending, Filter, Reset,
// recordset.RecordCount and the table's page methods) over the rows embedded in the page. Values are
// only ever set as text; written for old script engines too, so that the real control's page still runs.
constexpr std::string_view kSortScript = R"html(<SCRIPT LANGUAGE="JavaScript">
function doSort(col)
{
    if (taskitems.SortColumn == col)
        taskitems.SortAscending = !taskitems.SortAscending;
    else
    {
        taskitems.SortColumn = col;
        taskitems.SortAscending = true;
    }
    taskitems.Reset();
}

function showItemCount()
{
    var count = document.getElementById("numofitems");
    count.innerHTML = "";
    count.appendChild(document.createTextNode(String(taskitems.recordset.RecordCount)));
}

var logColumns = ["URL", "Type", "Time", "Error", "Level", "Referrer"];
var logRows = null;
var logPageStart = 0;

function columnIndex(name)
{
    for (var i = 0; i < logColumns.length; i++)
    {
        if (logColumns[i] == name)
            return i;
    }
    return -1;
}

function useEmbeddedRows()
{
    if (typeof taskitems.Reset != "undefined")
        return;
    var rows = JSON.parse(document.getElementById("logrows").text);
    logRows = rows;
    taskitems.SortColumn = "";
    taskitems.SortAscending = true;
    taskitems.Filter = "";
    taskitems.recordset = {RecordCount: rows.length};
    taskitems.Reset = function ()
    {
        var column = columnIndex(taskitems.SortColumn);
        var ascending = taskitems.SortAscending;
        var order = [];
        for (var i = 0; i < rows.length; i++)
            order.push(i);
        if (column >= 0)
        {
            order.sort(function (a, b)
            {
                var x = rows[a][column], y = rows[b][column];
                if (x < y)
                    return ascending ? -1 : 1;
                if (x > y)
                    return ascending ? 1 : -1;
                return a - b;
            });
        }
        logRows = [];
        for (var k = 0; k < order.length; k++)
            logRows.push(rows[order[k]]);
        taskitems.recordset.RecordCount = logRows.length;
        logPageStart = 0;
        showLogPage();
        showItemCount();
    };
}

function logPageSize(table)
{
    var size = parseInt(table.getAttribute("DATAPAGESIZE"), 10);
    return size > 0 ? size : 25;
}

function addLogCell(row, value, isAddress)
{
    var cell = row.insertCell(-1);
    if (isAddress && /^https?:/i.test(value))
    {
        var link = document.createElement("A");
        link.className = "title";
        link.target = "_blank";
        link.rel = "noopener noreferrer";
        link.href = value;
        link.appendChild(document.createTextNode(value));
        cell.appendChild(link);
    }
    else
        cell.appendChild(document.createTextNode(value));
}

function showLogPage()
{
    var table = document.getElementById("tbltaskitems");
    if (table == null || logRows == null)
        return;
    var body = table.tBodies[0];
    while (body.firstChild)
        body.removeChild(body.firstChild);
    var end = Math.min(logRows.length, logPageStart + logPageSize(table));
    for (var i = logPageStart; i < end; i++)
    {
        var row = body.insertRow(-1);
        for (var c = 0; c < logColumns.length; c++)
            addLogCell(row, String(logRows[i][c]), c == 0 || c == 5);
    }
}

function bindLogTable()
{
    if (logRows == null)
        return;
    var table = document.getElementById("tbltaskitems");
    var size = logPageSize(table);
    table.firstPage = function () { logPageStart = 0; showLogPage(); };
    table.previousPage = function () { logPageStart = Math.max(0, logPageStart - size); showLogPage(); };
    table.nextPage = function ()
    {
        if (logPageStart + size < logRows.length)
            logPageStart += size;
        showLogPage();
    };
    table.lastPage = function ()
    {
        logPageStart = logRows.length == 0 ? 0 : Math.floor((logRows.length - 1) / size) * size;
        showLogPage();
    };
    showLogPage();
}
</SCRIPT>
<SCRIPT FOR="taskitems" EVENT="ondatasetchanged">
showItemCount();
</SCRIPT>)html";

// The buttons call the table's page methods, which the fallback script defines in bindLogTable.
// The "numofitems" span is filled by showItemCount with the record count. It must come before the
// data object's script, whose first Reset already writes the count.
constexpr std::string_view kPagingBar = R"html(<HR NOSHADE COLOR="#3366cc">
<BUTTON TITLE="First Page" ONCLICK="tbltaskitems.firstPage()">|&lt;</BUTTON>
<BUTTON TITLE="Previous Page" ONCLICK="tbltaskitems.previousPage()">&lt;</BUTTON>
<BUTTON TITLE="Next Page" ONCLICK="tbltaskitems.nextPage()">&gt;</BUTTON>
<BUTTON TITLE="Last Page" ONCLICK="tbltaskitems.lastPage()">&gt;|</BUTTON>
&nbsp;&nbsp;&nbsp;&nbsp;Total number of errors: <SPAN ID="numofitems"></SPAN>)html";

// The CLASSID selects the Tabular Data Control, which reads "Project.log" beside the page, takes
// its first line as the header and treats double quotes as text qualifiers. Where the browser
// lacks the control, the object has no Reset, which is the test useEmbeddedRows makes.
constexpr std::string_view kDataObject =
    R"html(<OBJECT ID="taskitems" CLASSID="clsid:333C7BC4-460F-11D0-BC04-0080C7055A83">
<PARAM NAME="DataURL" VALUE="Project.log">
<PARAM NAME="UseHeader" VALUE="True">
<PARAM NAME="TextQualifier" VALUE="&quot;">
</OBJECT>
)html";

// This script must follow the embedded JSON element, which useEmbeddedRows parses. Its first Reset
// keeps the log order, because an empty SortColumn gives column -1. It shows no page yet, since
// the table does not exist at this point and showLogPage returns.
constexpr std::string_view kDataObjectScript = R"html(<SCRIPT LANGUAGE="JavaScript">
useEmbeddedRows();
taskitems.Filter = "";
taskitems.Reset();
</SCRIPT>)html";

// DATAPAGESIZE is also read by the fallback's logPageSize, where a missing or non-positive value
// means 25. Each ONCLICK name matches an entry of logColumns so that columnIndex finds it. A
// second click on the same column flips the direction.
constexpr std::string_view kTableHead = R"html(<TABLE WIDTH=533 DATAPAGESIZE=25 ID="tbltaskitems" DATASRC="#taskitems">
<THEAD>
<TR>
<TH WIDTH=104 ONCLICK="doSort('URL')">URL</TH>
<TH WIDTH=25 ONCLICK="doSort('Type')">Type</TH>
<TH WIDTH=86 ONCLICK="doSort('Time')">Time</TH>
<TH WIDTH=100 ONCLICK="doSort('Error')">Error</TH>
<TH WIDTH=33 ONCLICK="doSort('Level')">Level</TH>
<TH WIDTH=125 ONCLICK="doSort('Referrer')">Referrer</TH>
</TR>
</THEAD>
<TBODY>
)html";

// bindLogTable runs once the table exists. It replaces the plain rows with the first page. With 60
// rows and pages of 25, lastPage starts at floor(59 / 25) * 25 = 50, which shows rows 50 to 59.
constexpr std::string_view kTableTail = R"html(</TBODY>
</TABLE>
<SCRIPT LANGUAGE="JavaScript">
bindLogTable();
</SCRIPT>)html";

// Gives an empty text when the local-time conversion fails, or when strftime returns 0 because the
// text would not fit in 64 bytes.
std::string LocalTimeText(std::time_t when, const char* format)
{
    std::tm local{};
    char text[64] = {};
    if (localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof(text), format, &local) == 0)
        return {};
    return text;
}

// Only the part before the first colon is compared, with ASCII case ignored. "HTTPS:..." passes;
// "ftp:..." and text without any colon do not. This matches the script's /^https?:/i test.
bool IsWebAddress(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(text.substr(0, colon));
    for (char& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme == "http" || scheme == "https";
}

// Every row as plain table rows, so that the log reads without scripts; the script then shows it a page
// at a time and sorts it. Only http and https addresses become links.
std::string PlainRows(const ErrorLogTable& log)
{
    std::string rows;
    for (const ErrorLogTable::Row& row : log.rows)
    {
        rows += "<TR>";
        for (std::size_t column = 0; column < ErrorLogTable::kColumnCount; ++column)
        {
            const std::string value = HtmlEscape(row[column]);
            // The first and last columns are the URL and Referrer columns of kTableHead, the only
            // ones that may become links.
            const bool address = column == 0 || column == ErrorLogTable::kColumnCount - 1;
            // The test looks at the raw value, but the escaped value is what goes into both HREF
            // and the link text.
            if (address && IsWebAddress(row[column]))
                rows += "<TD><A CLASS=title TARGET=\"_blank\" REL=\"noopener noreferrer\" HREF=\"" + value + "\">" +
                        value + "</A></TD>";
            else
                rows += "<TD>" + value + "</TD>";
        }
        // Each row ends with CR LF, like the rest of the page.
        rows += "</TR>\r\n";
    }
    return rows;
}

// The rows as a JSON array of arrays, safe inside a script element.
std::string EmbeddedRows(const ErrorLogTable& log)
{
    // The application/json type keeps the browser from running the element, and the script reads
    // its text by the "logrows" ID. An empty log gives "[]", so RecordCount becomes 0.
    std::string json = "<SCRIPT TYPE=\"application/json\" ID=\"logrows\">[";
    for (std::size_t i = 0; i < log.rows.size(); ++i)
    {
        // Each row begins on a new line, with a comma before every row but the first: two rows
        // give "[\n[...],\n[...]]".
        json += i == 0 ? "\n[" : ",\n[";
        for (std::size_t column = 0; column < ErrorLogTable::kColumnCount; ++column)
        {
            if (column > 0)
                json += ',';
            json += ScriptJsonString(log.rows[i][column]);
        }
        json += ']';
    }
    json += "]</SCRIPT>\n";
    return json;
}
} // namespace

// The parts are appended in a fixed order that the page scripts depend on. The head script is
// defined first, the count span and the JSON rows come before the data object's script, and the
// table comes before bindLogTable.
std::string BuildReportPage(const ReportPageFacts& facts, const ErrorLogTable& log)
{
    std::string page = "<HTML>\r\n<HEAD><TITLE>Fotorake Report</TITLE>\r\n";
    page += kStyleSheet;
    page += "\r\n";
    page += kSortScript;
    page += "\r\n</HEAD>\r\n";
    page += "<BODY TOPMARGIN=10 BGCOLOR=\"#ffffff\" VLINK=\"#808080\">\r\n";
    page += "<table>\r\n<tr>\r\n<td><div class=heading>Project Report:";
    page += HtmlEscape(facts.projectName);
    page += "</div>\r\n";
    page += "<table cellspacing=\"1\" cellpadding=\"0\">\r\n";
    page += "<tr><td>Tasks: </td><td>" + std::to_string(facts.taskCount) + "</td></tr>\r\n";
    // The creation time here is formatted with dashes between hours, minutes and seconds.
    page +=
        "<tr><td>Create: </td><td>" + HtmlEscape(LocalTimeText(facts.created, "%Y-%m-%d %H-%M-%S")) + "</td></tr>\r\n";
    // The optional rows are left out entirely rather than shown empty.
    if (!facts.bandwidthSaved.empty())
        page += "<tr><td>Bandwidth Saved: </td><td>" + HtmlEscape(facts.bandwidthSaved) + "</td></tr>\r\n";
    if (facts.similarGroups)
        page += "<tr><td>Similar Groups: </td><td>" + std::to_string(*facts.similarGroups) + "</td></tr>\r\n";
    page += "</table>\r\n</td>\r\n</tr>\r\n</table>\r\n";
    page += kPagingBar;
    page += "\r\n";
    page += kDataObject;
    page += EmbeddedRows(log);
    page += kDataObjectScript;
    page += "\r\n";
    page += kTableHead;
    page += PlainRows(log);
    page += kTableTail;
    page += "\r\n";
    page += "</BODY>\r\n";
    page += "</HTML>\r\n";
    return page;
}

} // namespace fotorake
