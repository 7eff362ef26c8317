// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `qx736-cli record`: a meter logged unattended into a folder of CSV files, a new file each
// day and at a chosen size, every file whole up to its last line.
#include "CliOptions.h"

#include <QDate>
#include <QString>

namespace qx::cli {

class Meter;

// The files of one meter in one folder: SERIAL-YYYY-MM-DD-NNN.csv. Lines are appended one
// by one, each in a single write; a line the disk could only take in part is cut off
// again, so a file always ends with a whole line. A file is synced when it is left and at
// most every kSyncEveryMs while it is written. A new file never takes the name of one
// already there, so a restart never writes into what an earlier run left.
class RotatingFiles {
public:
    static constexpr qint64 kSyncEveryMs = 5000;

    RotatingFiles(QString folder, QString serial, QString header, qint64 rotateBytes);
    ~RotatingFiles();
    RotatingFiles(const RotatingFiles &) = delete;
    RotatingFiles &operator=(const RotatingFiles &) = delete;

    // Appends `line` (without its line end) to the file of `day`, starting a new file
    // first when the day changed or the current one is full. `nowMs` is the clock's tick,
    // for the syncs. False with the reason in error() when the line could not be written.
    bool append(const QDate &day, const QString &line, qint64 nowMs);
    // Syncs and closes the current file.
    bool close();

    QString currentPath() const { return m_path; }
    const QString &error() const { return m_error; }

private:
    bool open(const QDate &day);
    bool writeWhole(const QByteArray &bytes);

    QString m_folder;
    QString m_serial;
    QByteArray m_header;
    qint64 m_rotateBytes;
    int m_fd = -1;
    QDate m_day;
    QString m_path;
    qint64 m_size = 0;
    qint64 m_lastSyncMs = 0;
    QString m_error;
};

// Runs the command on a connected meter until a stop or the duration.
int record(const Options &options, Meter &meter);

} // namespace qx::cli
