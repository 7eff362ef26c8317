// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line, read by one QCommandLineParser. Each option is one row of the
// table in CommandLine.cpp, from which both the parser and the usage text are made.
#include "core/Language.h"

#include <QStringList>
#include <optional>

namespace qx {

struct CommandLine {
    bool simulate = false; // the built-in simulated meter instead of USB
    bool trace = false;    // every device call with its bytes on standard error
    bool service = false;  // show the meter setup menu item
    QString simulateProfile; // the simulated meter follows this temperature profile
    // Not in the usage text: quit once the main window is up, after naming the chart
    // template and help page found (lets a test start an installed program).
    bool quitAfterStart = false;
    // The interface language for this run, over the one kept in the settings.
    std::optional<Language> language;
    // Which meter on USB: its serial number or its device node; empty for the first found.
    QString device;
    // Files to open once the main window is up, as "&Ouvrir" would open them.
    QStringList files;
    bool ok = true;
    QString error;

    // `arguments` after QApplication has taken its own (-platform, -style …).
    static CommandLine parse(const QStringList &arguments);
    static QString usage();

    // What --help or --version asks for before any window system is touched: the text
    // for standard output, or nothing when the line asks for neither.
    static std::optional<QString> earlyAnswer(const QStringList &arguments);
};

} // namespace qx
