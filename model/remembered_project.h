#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class SettingsStore;

// What the program remembers about projects between runs (settings section "PROJECT").
struct RememberedProject
{
    std::string recent;          // "RECENT": the project open at the last exit
    std::string lastPath;        // "LASTPATH": folder of the last project saved or opened, no trailing separator
    std::int64_t lastNumber = 0; // "LASTNUM": number in the proposed name of the next new project file

    [[nodiscard]] static RememberedProject Read(const SettingsStore& settings);
    void Write(SettingsStore& settings) const;

    // "<last folder>/Project%04d.FRP" with the last number; the program's folder stands in for an empty
    // last folder.
    [[nodiscard]] std::filesystem::path ProposedProjectFile() const;
    // Takes note of the file the user chose for a new project: the last number moves on only when the
    // proposal was taken exactly as it was.
    void NoteChosenFile(const std::filesystem::path& chosen);
};
