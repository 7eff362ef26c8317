// SPDX-License-Identifier: GPL-3.0-or-later
// qx736-cli: the meter from a shell, for scripts and headless loggers.
#include "CliCommands.h"
#include "CliOptions.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("QX736");
    QCoreApplication::setApplicationName("QX736");
    return qx::cli::run(qx::cli::parseArguments(QCoreApplication::arguments()));
}
