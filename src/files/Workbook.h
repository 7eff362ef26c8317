// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings as a spreadsheet workbook (.xlsx): a sheet of samples per recording, with
// real date-times and numbers, so it opens right in every locale and every spreadsheet,
// and a sheet with each recording's facts and statistics. The workbook appears under its
// name only once complete.
#include "chart/ChartModel.h"
#include "meter/MachineText.h"

#include <QLocale>
#include <QString>
#include <vector>

namespace qx {

class DataSetStore;

// The words of the workbook: the program's, translated, or the command-line tool's.
struct WorkbookLabels {
    QString time;          // heading of the date-time column
    QString status;        // heading of a channel's status column: "%1 …" with the channel
    QString factsSheet;    // the facts sheet's name
    QString serial, start, interval, count, unit, thermocouple;
    QString channel, maximum, maximumTime, minimum, minimumTime, average;
    QString annotations, annotationTime, annotationText;

    // The program's words, in the interface language.
    static WorkbookLabels translated();
};

// One recording: its points up to the first whose X is 0 (those a recording has not
// reached), the chart's own null value and anything outside the meter's range counting
// as over range ("OL") and anything below it as no reading ("----").
struct WorkbookRecording {
    QString sheet;             // at most 31 characters, none of []:*?/\ (replaced)
    const ChartModel *chart = nullptr;
    // Facts beyond the chart, where known; empty ones are left out.
    QString serial;
    QString unit;              // as recorded: "C" or "F"
    QString thermocouple;      // "K", "J", "E", "T"
};

struct WorkbookResult {
    enum Status {
        Written,
        CannotCreate, // the temporary file could not be made in the target folder
        CannotWrite,  // writing, syncing or renaming failed: nothing is left under the name
    };
    Status status = Written;
    QString reason; // the system's words
    bool ok() const { return status == Written; }
};

// The Excel number format of `locale`'s short date and long time ("dd/mm/yyyy hh:mm:ss").
QString spreadsheetDateTimeFormat(const QLocale &locale);

// Data set n of the store drawn into `chart`, and the recording of it with the set's
// unit and thermocouple type; `chart` must outlive the recording.
WorkbookRecording dataSetRecording(const DataSetStore &store, int n, ChartModel &chart, const QString &sheet);

// Writes the recordings to a temporary file in the target's folder in constant memory,
// syncs it and renames it over `path`; on failure the temporary file is removed and an
// existing file under `path` is left as it was.
WorkbookResult writeWorkbook(const QString &path, const std::vector<WorkbookRecording> &recordings,
                             const WorkbookLabels &labels, const QLocale &locale);

} // namespace qx
