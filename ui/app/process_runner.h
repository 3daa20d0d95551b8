#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace fotorake
{

// How a desktop tool ran: whether it started, and its exit code and standard output when it did.
struct ProcessResult
{
    bool started = false;
    bool exitedNormally = false; // not killed, crashed or cut off by the time limit
    int exitCode = -1;
    QString output;

    [[nodiscard]] bool Succeeded() const { return started && exitedNormally && exitCode == 0; }
};

// Starts other programs with argument lists only, never through a shell, so a path with spaces, quotes
// or "$(...)" stays one argument. Tests replace it or put fake programs on PATH.
struct ProcessRunner
{
    // Runs the program to its end and returns how it went (the desktop settings tools).
    std::function<ProcessResult(const QString& program, const QStringList& arguments)> run;
    // Starts the program and leaves it running (an editor); false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;

    // The ones of the running program: QProcess.
    [[nodiscard]] static ProcessRunner Real();
};

} // namespace fotorake
