// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data logger in the running program: the load command of the menu and tool bar with
// its progress window, hourglass and messages; the data logger window with its data set
// grid and chart; the collection branches of the save and open commands; and the
// table-to-graph button.
#include "DataLogger.h"
#include "graph/TfrmGraph.h"
#include "ui/BusyCursor.h"

#include <QObject>
#include <QPointer>
#include <vector>

namespace qx {

class GraphWindows;
class TfrmList;
class TfrmScope;
struct WindowContext;

class DataLoggerController : public QObject, private Progress, private GraphWindowOwner {
    Q_OBJECT
public:
    DataLoggerController(GraphWindows &graphs, DataSetStore &store, QObject *parent = nullptr);
    ~DataLoggerController() override;

    DataLogger &logger() { return m_logger; }
    DataSetStore &store() { return m_store; }
    // The data logger window; null while it is closed.
    TfrmGraph *window() const { return m_window; }

    // The data logger command (menu item and tool button).
    void loadData();
    // The collection branch of the save command: asks for the file, then copies the
    // working copy there.
    // False when nothing was saved (cancelled, or failed: the user is told why).
    bool saveCollection();
    // The collection branch of the open command: opens the data logger window, asks for
    // the file, reads and shows it.
    void openCollection();
    // The same for a file already chosen (the recent files); false when it was refused.
    bool openCollectionFile(const QString &file);
    // The table-to-graph button: the active table window becomes a new graph window.
    void outputToGraph();

    // The data logger window's side.
    void openDataLoggerWindow();
    void fillDataSetGrid();
    void showDataSet(int n);

    // The progress window while a download runs; null otherwise.
    TfrmScope *progressWindow() const;

private:
    // The download's progress.
    void busy(bool on) override;
    void begin(int targetLength) override;
    bool step(int received) override;
    void end() override;
    bool graphCloseQuery(TfrmGraph &window) override;
    void updateFolders();
    void message(const QString &text);
    // Why a collection was not opened, for the user.
    static QString notOpenedReason(const OpenResult &result);
    // The window's caption names the collection file its sets come from, if any.
    void showCollectionName();

    GraphWindows &m_graphs;
    WindowContext &m_context;
    DataSetStore &m_store;
    DataLogger m_logger;
    QPointer<TfrmGraph> m_window;
    QString m_collectionFile; // opened or saved last; empty after a download
    QPointer<TfrmScope> m_progress;
    BusyCursor m_busyCursor;
};

} // namespace qx
