#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fotorake
{

class SettingsStore;

// What the program remembers about projects between runs (settings section "PROJECT").
struct RememberedProject
{
    std::string recent;          // "RECENT": the project open at the last exit
    std::string lastPath;        // "LASTPATH": folder of the last project saved or opened, no trailing separator
    std::int64_t lastNumber = 0; // "LASTNUM": number in the proposed name of the next new project file

    [[nodiscard]] static RememberedProject Read(const SettingsStore& settings);
    void Write(SettingsStore& settings) const;

    // The file proposed for a new project, in the last folder or, before any, the user's pictures folder:
    // named after the site of its first task ("example.com.FRP", "example.com (2).FRP" when that file
    // exists), else "Project%04d.FRP" with the last number.
    [[nodiscard]] std::filesystem::path ProposedProjectFile(std::string_view site = {}) const;
    // Takes note of the file the user chose for a new project: the last number moves on only when the
    // numbered proposal was taken exactly as it was.
    void NoteChosenFile(const std::filesystem::path& chosen);
};

} // namespace fotorake
