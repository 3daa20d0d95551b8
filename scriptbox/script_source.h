#pragma once

#include <optional>

#include <QString>

namespace fotorake
{

// Whether a script element holds JavaScript, from its "language" and "type" attributes: none, a
// JavaScript dialect or a JavaScript media type. VBScript and every other language are skipped.
[[nodiscard]] bool IsJavaScript(const std::optional<QString>& language, const std::optional<QString>& type);
// The source ready for the engine: a line opened by "<!--" or "-->", with which old pages hid their
// scripts from browsers without them, becomes a line comment, as browsers read it.
[[nodiscard]] QString PrepareScriptSource(const QString& source);

} // namespace fotorake
