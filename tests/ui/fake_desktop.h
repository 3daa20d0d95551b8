#pragma once

#include <filesystem>
#include <string>

#include <QString>
#include <QStringList>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace fotorake
{

// Writes the whole file; an executable one is a script the tests run.
void WriteText(const std::filesystem::path& file, const std::string& text, bool executable = false);
// The lines of a text file; none when it cannot be read.
QStringList ReadLines(const std::filesystem::path& file);

// Fake gsettings and xfconf-query first on PATH: each call is logged as "program [arg] [arg]...", a get
// answers "'old-KEY'" (xfconf-query "old:PROPERTY"), and FAKE_FAIL names a gsettings verb that exits 1.
// Monitor B's image style was never set, so reading it fails as xfconf-query's does.
struct FakeDesktop
{
    FakeDesktop(const TempDir& dir, const char* desktop);

    [[nodiscard]] QStringList Calls() const { return ReadLines(log); }
    void ClearCalls() const { std::filesystem::remove(log); }

    std::filesystem::path log;
    std::filesystem::path bin;
    ScopedEnvironment path;
    ScopedEnvironment logVariable;
    ScopedEnvironment data;
    ScopedEnvironment currentDesktop;
};

// A logged gsettings call on the background schema, as FakeDesktop writes it.
QString Gsettings(const QString& verb, const QString& key, const QString& value = {});

} // namespace fotorake
