#pragma once

#include <cstddef>
#include <cstdint>

namespace fotorake
{

// The task record and its options block are stored byte for byte in the project file, so their layout
// is a file format: every offset is pinned below and checked at compile time.

// Where followed links may lie; any other value acts as Anywhere.
enum LinkScope : std::uint8_t
{
    kScopeDirectory = 0,
    kScopeSite = 1,
    kScopeDomain = 2,
    kScopeAnywhere = 3,
};

struct TaskOptions
{
    std::int32_t profile;      // id of the picture filter profile; 0 when none is chosen
    std::uint8_t reservedFlag; // copied, never interpreted
    std::uint8_t needsLogin;   // "Site requires a password"
    char account[32];          // site account, at most 31 characters
    char password[32];         // site password, at most 31 characters
    char pageInclude[512];     // filter texts, kept exactly as typed; items split at ";"
    char pageExclude[512];
    char pictureInclude[512];
    char pictureExclude[512];
    std::uint8_t pageScope;     // LinkScope
    std::uint8_t pictureScope;  // LinkScope
    std::int32_t levels;        // 0 this page only, n > 0 this page and n levels, -1 all levels
    std::uint8_t reservedFlag2; // copied, never interpreted
    std::uint8_t scripts;       // 1 lets the engine analyse page scripts
    // Ours, in a byte that projects written before it hold as 0: 1 takes the original a preview links
    // to and fetches the preview only when the original cannot be had.
    std::uint8_t originalsOnly;
    std::uint8_t padding;
};

struct TaskRecord
{
    std::uint32_t id;          // 0 for the root record
    char name[64];             // task name; for the root record, the project's display name
    char url[1024];            // starting address as typed
    std::uint32_t reserved[5]; // copied and compared, never interpreted
    char reservedText[256];    // copied and compared as a string, never interpreted
    TaskOptions options;
    std::uint8_t state; // 0 enabled, 1 disabled
    std::uint8_t padding[3];
};

static_assert(sizeof(TaskOptions) == 2128);
static_assert(offsetof(TaskOptions, profile) == 0);
static_assert(offsetof(TaskOptions, reservedFlag) == 4);
static_assert(offsetof(TaskOptions, needsLogin) == 5);
static_assert(offsetof(TaskOptions, account) == 6);
static_assert(offsetof(TaskOptions, password) == 38);
static_assert(offsetof(TaskOptions, pageInclude) == 70);
static_assert(offsetof(TaskOptions, pageExclude) == 582);
static_assert(offsetof(TaskOptions, pictureInclude) == 1094);
static_assert(offsetof(TaskOptions, pictureExclude) == 1606);
static_assert(offsetof(TaskOptions, pageScope) == 2118);
static_assert(offsetof(TaskOptions, pictureScope) == 2119);
static_assert(offsetof(TaskOptions, levels) == 2120);
static_assert(offsetof(TaskOptions, reservedFlag2) == 2124);
static_assert(offsetof(TaskOptions, scripts) == 2125);
static_assert(offsetof(TaskOptions, originalsOnly) == 2126);

static_assert(sizeof(TaskRecord) == 3500);
static_assert(offsetof(TaskRecord, id) == 0);
static_assert(offsetof(TaskRecord, name) == 4);
static_assert(offsetof(TaskRecord, url) == 68);
static_assert(offsetof(TaskRecord, reserved) == 1092);
static_assert(offsetof(TaskRecord, reservedText) == 1112);
static_assert(offsetof(TaskRecord, options) == 1368);
static_assert(offsetof(TaskRecord, state) == 3496);

// The stored values of TaskRecord::state.
inline constexpr std::uint8_t kTaskEnabled = 0;
inline constexpr std::uint8_t kTaskDisabled = 1;

// A task that a run crawls: a task record (not the root) that is not disabled.
[[nodiscard]] inline bool TaskTakesPart(const TaskRecord& task)
{
    return task.id != 0 && task.state != kTaskDisabled;
}

} // namespace fotorake
