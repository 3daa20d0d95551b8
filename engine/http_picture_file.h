#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/file_descriptor.h"

namespace fotorake
{

// The local file a transfer writes a picture into. Writes go straight to the file, without buffering
// in between: the transfer gathers its pieces itself.
class HttpPictureFile
{
public:
    enum class Mode
    {
        CreateNew, // fails with AlreadyExists when the file is there
        Replace,   // created or emptied
        Append,    // created or kept, written at its end
    };
    enum class OpenResult
    {
        Opened,
        AlreadyExists,
        NoFolder, // the folder it belongs in does not exist
        Failed,
    };

    HttpPictureFile() = default;
    ~HttpPictureFile();
    HttpPictureFile(const HttpPictureFile&) = delete;
    HttpPictureFile& operator=(const HttpPictureFile&) = delete;

    [[nodiscard]] OpenResult Open(const std::filesystem::path& path, Mode mode);
    [[nodiscard]] bool IsOpen() const { return fd_.IsOpen(); }
    // Its length in bytes, or -1.
    [[nodiscard]] long long Size() const;
    // False when not everything could be written (a full disk, for instance).
    [[nodiscard]] bool Write(const char* data, std::size_t size);
    // Empties the file and writes from its start again.
    [[nodiscard]] bool Truncate();
    void Close();

private:
    FileDescriptor fd_;
};

} // namespace fotorake
