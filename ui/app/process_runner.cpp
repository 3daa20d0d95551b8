/*
 * Provides the QProcess-backed ProcessRunner. run waits up to ten seconds for the program to end
 * and collects its standard output. startDetached launches the program and returns at once.
 */
#include "ui/app/process_runner.h"

#include <QProcess>

namespace fotorake
{

namespace
{
// gsettings and xfconf-query answer at once; a tool that hangs must not freeze the window for long.
constexpr int kRunLimitMs = 10'000;

ProcessResult RunToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard input is the null device, so a tool that reads input sees end of file at once
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted())
        return result;
    result.started = true;
    // On timeout the process is killed and reaped. The result keeps started true but
    // exitedNormally false, so Succeeded gives false.
    if (!process.waitForFinished(kRunLimitMs))
    {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}
} // namespace

ProcessRunner ProcessRunner::Real()
{
    return {RunToEnd, [](const QString& program, const QStringList& arguments)
            { return QProcess::startDetached(program, arguments); }};
}

} // namespace fotorake
