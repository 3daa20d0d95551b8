#pragma once

#include <span>
#include <string>
#include <string_view>

namespace fotorake
{

// The rewriting of a page's collected script text for the script sandbox: statements that would
// navigate become statements that write an anchor to the target, and statements that would open a
// dialog, move or focus a window or reach the local machine are dropped. Everything else is copied
// through statement by statement.

// The statement of `buffer` that begins at or after pos (leading white space skipped); pos moves past
// it. A statement ends at a line break, ':', ';', '{' or '}', at a line break inside a string, or at a
// "<!" line; strings, parenthesised groups, comments, "? :" and "_" line continuations do not end it
// (the line breaks inside groups and continuations are overwritten with spaces in the buffer). When
// one of those carries pos to end, the unfinished tail is dropped and the statement is empty.
[[nodiscard]] std::string ReadStatement(char* buffer, int& pos, int end);

// The expression the statement navigates to with `keyword` (lower case), or empty: the text after the
// keyword and its '(' or '=' up to the first ',', or, without those, up to the terminating ';' or ')'.
// Double-quoted strings met while scanning are turned into single-quoted ones in `statement` itself.
[[nodiscard]] std::string ExtractNavTarget(std::string& statement, std::string_view keyword);

// The rewritten form of `script`. The text is worked on in workBuffer, a window of at most
// workBuffer.size() - 1 bytes at a time; longer texts are taken window by window, each window starting
// at a statement's beginning.
[[nodiscard]] std::string RewriteScript(std::string_view script, std::span<char> workBuffer);

} // namespace fotorake
