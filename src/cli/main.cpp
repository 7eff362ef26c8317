// SPDX-License-Identifier: GPL-3.0-or-later
// qx736-cli: the meter from a shell, for scripts and headless loggers.
#include "CliCommands.h"
#include "CliOptions.h"
#include "core/SafeFile.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // No desktop main loop to share: Qt's own event loop is enough, and a recorder left
    // running for months keeps a few hundred kilobytes fewer.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("QX736");
    QCoreApplication::setApplicationName("QX736");
    // The tests' full disk: QX_WRITE_FAULT=nospace:1 makes every file's first write fail.
    const qx::ScopedWriteFault fault(qx::writeFaultFromText(qEnvironmentVariable("QX_WRITE_FAULT")));
    return qx::cli::run(qx::cli::parseArguments(QCoreApplication::arguments()));
}
