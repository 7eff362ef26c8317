#pragma once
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
    bool ok = true;
    QString error;

    static CommandLine parse(const QStringList &arguments);
    static QString usage();
};

} // namespace qx
