#pragma once

#include <cstdint>

namespace fotorake
{

// Why the last operation of a store failed. The codes are kept in the store object and never shown to
// the user; they are the same for every store (project file, picture database, thumbnail store,
// profile file).
enum class StoreError : std::int32_t
{
    None = 0,
    OpenFailed = 11001,     // a file could not be opened
    BadMagic = 11002,       // a file does not begin with its magic
    BadHeaderSizes = 11003, // a file's header sizes are not the expected ones
    ShortHeader = 11004,    // a file ends inside its header
    OutOfMemory = 11005,    // memory ran out while adding or loading a record
    WriteFailed = 11006,    // positioning in or writing a file failed
};

} // namespace fotorake
