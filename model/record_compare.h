#pragma once

#include "model/profile_record.h"
#include "model/task_record.h"

namespace fotorake
{

// Field-by-field equality of stored records: numbers by value, texts as NUL-terminated strings, so
// bytes after a text's terminator and padding never count as a change.
[[nodiscard]] bool SameTaskFields(const TaskRecord& a, const TaskRecord& b);
[[nodiscard]] bool SameProfileFields(const ProfileRecord& a, const ProfileRecord& b);

} // namespace fotorake
