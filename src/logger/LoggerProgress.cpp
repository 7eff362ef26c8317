// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoggerProgress.h"

#include "Download.h"
#include "TableToGraph.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace qx {

// The bar's range and both byte counts are set before the form is shown, so its first frame
// already reads 0 of targetLength; the same number sets the bar's end and the total label.
TfrmScope *showDownloadProgress(QWidget *mainWindow, int targetLength)
{
    auto *scope = new TfrmScope(mainWindow);
    scope->setWindowTitle(downloadProgressCaption());
    scope->progress()->setRange(0, targetLength);
    scope->progress()->setValue(0);
    scope->lblTotalBytes()->setText(QString::number(targetLength));
    scope->lblBytesReceived()->setText(QStringLiteral("0"));
    // These five widgets are shown one by one, and the stop button that the graph form shows is
    // not among them.
    for (QWidget *w : {static_cast<QWidget *>(scope->progress()), static_cast<QWidget *>(scope->lblTotalBytes()),
                       static_cast<QWidget *>(scope->lblBytesReceived()), static_cast<QWidget *>(scope->sText1()),
                       static_cast<QWidget *>(scope->sText2())})
        w->show();
    scope->showProgress();
    // The main window repaints at once rather than waiting for the event loop; without a main
    // window this step is skipped.
    if (mainWindow)
        mainWindow->repaint();
    return scope;
}

// Unlike the download form, the bar counts rows rather than bytes, and no byte labels are shown.
TfrmScope *showGraphProgress(QWidget *mainWindow, int rows)
{
    auto *scope = new TfrmScope(mainWindow);
    scope->setWindowTitle(tableText::progressCaption());
    scope->sText1()->setText(tableText::progressText());
    scope->sText1()->show();
    scope->progress()->setRange(0, rows);
    scope->progress()->setValue(0);
    scope->progress()->show();
    scope->bitBtn2()->show(); // the conversion stops at the next pass when pressed
    scope->showProgress();
    return scope;
}

} // namespace qx
