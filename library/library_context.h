#pragma once

#include <filesystem>

namespace fotorake
{

class PictureLibrary;
class Progress;
class Prompter;
class SettingsStore;

// What the library's operations work with: the open project's picture database (with its picture
// list), the picture folder its stored names are relative to, the user's answers, the progress shown
// and the settings where the copy and move folder is remembered. Runs on the user-interface thread.
struct LibraryContext
{
    PictureLibrary& pictures;
    std::filesystem::path pictureFolder;
    Prompter& prompter;
    Progress& progress;
    SettingsStore& settings;
};

} // namespace fotorake
