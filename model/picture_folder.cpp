#include "model/picture_folder.h"

#include <string>

namespace fotorake
{

std::filesystem::path PictureFolderFor(const std::filesystem::path& projectFile)
{
    if (projectFile.empty())
        return {};
    // Only the file name's last "." counts: a dot in a folder name must not move the picture folder.
    std::string name = projectFile.filename().string();
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return projectFile.parent_path() / (name + ".files") / "";
}

} // namespace fotorake
