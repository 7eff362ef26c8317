// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// qx736-cli run to its end as a script runs it: exit code and standard error; a run that
// hangs past two minutes is killed and counts as crashed.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray err;
};

inline CliRun runCliProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    CliRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.crashed = true;
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    r.err = p.readAllStandardError();
    return r;
}
