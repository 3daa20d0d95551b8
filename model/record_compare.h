#pragma once

#include "model/profile_info.h"
#include "model/task_info.h"

// Field-by-field equality of stored records: numbers by value, texts as NUL-terminated strings, so
// bytes after a text's terminator and padding never count as a change.
[[nodiscard]] bool SameTaskFields(const _TaskInfo& a, const _TaskInfo& b);
[[nodiscard]] bool SameProfileFields(const _ProfileInfo& a, const _ProfileInfo& b);
