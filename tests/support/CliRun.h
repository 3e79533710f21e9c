// Runs the program folder's horalune-cli as a separate process and keeps what it said.
#pragma once

#include <QProcess>
#include <QStringList>

struct CliRun
{
    int status = -1; // -1 when it crashed or did not end in time
    QString out, err;
};

inline CliRun Cli(const QStringList &args, int timeoutMs = 30000)
{
    QProcess p;
    p.start(QStringLiteral(HORALUNE_APP_DIR "/horalune-cli"), args);
    p.waitForFinished(timeoutMs);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
