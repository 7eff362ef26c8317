// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files commands of the running program: Save and Open by the active window, the
// graph save behind every "save first?" question, the text saves with their range and
// progress, the single-recording open, Print and its preview, the picture export of a
// graph and the workbook export of a graph or a table.
#include "TextSave.h"
#include "ui/WindowContext.h"

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace qx {

class GraphWindows;
class DataLoggerController;
class TableModel;
class TfrmGraph;
class TfrmList;

class FileCommands final : public QObject, public RecordingFiles {
    Q_OBJECT
public:
    FileCommands(GraphWindows &graphs, DataLoggerController &dataLogger, QObject *parent = nullptr);

    // The main window's Save, Open and Print commands, on the active child window.
    void save();
    void open();
    // A file of the "Fichiers récents" list, opened as its kind is.
    void openRecent(const QString &fileName);
    void print();
    // The print preview of what print() prints, for a table or a graph window.
    void printPreview();
    // Asks for a file and writes the active graph window's chart there as a picture;
    // false when nothing was written.
    bool exportPicture();
    // Asks for a file and writes the active graph or table window's recording there as a
    // workbook; the data logger window offers every data set of the download instead.
    // False when nothing was written.
    bool exportWorkbook();

    // RecordingFiles: the graph save of a chart ("GHF", ".txt", ".csv"), and the save
    // command for a given window; false when nothing was saved.
    Saved saveGraphAs(QWidget *window, ChartModel &chart) override;
    bool saveWindow(QWidget *window) override;

    // Asks for a file and writes the table window's rows.
    bool saveTableAs(TfrmList &list);
    // Asks for a file and opens it in a new graph or table window; the window, or null.
    QWidget *openSingleRecording();
    QWidget *openSingleRecording(const QString &fileName);
    // A file named on the command line, opened as the open command would open it by its
    // extension: a graph or table window, or a collection in the data logger window.
    // False for a name whose extension none of them takes.
    bool openFile(const QString &fileName);

private:
    QString startFolder() const;
    // The range question, the progress window and the write; true when the file was saved.
    bool saveText(QWidget *parent, int n,
                  const std::function<TextSaveResult(const LineRange &, Progress *)> &write);
    bool printGraph(TfrmGraph &graph);

    GraphWindows &m_graphs;
    WindowContext &m_context;
    DataLoggerController &m_dataLogger;
};

} // namespace qx
