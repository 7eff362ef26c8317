// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The range and progress dialog as the data logger shows it: the download and the table
// turned into a graph.
#include "ui/TfrmScope.h"

namespace qx {

// The download's form: caption "Récupération des données en cours", stay on top, the
// byte counts and the bar from 0 to targetLength. Shown, not modal; the caller owns it.
TfrmScope *showDownloadProgress(QWidget *mainWindow, int targetLength);

// The table-to-graph form: "Graphique en cours", "Graphique.....", the bar from 0 to n.
TfrmScope *showGraphProgress(QWidget *mainWindow, int rows);

} // namespace qx
