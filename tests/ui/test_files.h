#pragma once

#include <string>

#include <QString>

namespace fotorake
{

class TempDir;

// Writes bytes to a file in the test's folder and gives its path; empty when it could not be written.
[[nodiscard]] QString WriteTestFile(const TempDir& dir, const char* name, const std::string& bytes);

} // namespace fotorake
