// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A written workbook read back by an independent reader (openpyxl, through
// tests/support/xlsx_dump.py): each sheet's name, frozen cell, column widths and cells
// as "d:2026-03-14 09:30:00.000", "n:21.5", "s:OL" or "" (empty).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qx::test {

struct ReadSheet {
    QString name;
    QString freeze;
    QMap<QString, double> widths;
    QList<QStringList> rows;
};

struct ReadWorkbook {
    QList<ReadSheet> sheets;
    QString error; // the reader's complaint (a missing package is named there)
};

// With `formats`, each date-time and number cell ends with "|" and its number format.
inline ReadWorkbook readWorkbookBack(const QString &path, bool formats = false)
{
    ReadWorkbook book;
    QProcess p;
    QStringList arguments{QStringLiteral(QX_XLSX_DUMP), path};
    if (formats)
        arguments << QStringLiteral("--formats");
    p.start(QStringLiteral(QX_PYTHON), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        book.error = QStringLiteral("reading %1 back failed (" QX_PYTHON " and python3-openpyxl are needed): %2")
                         .arg(path, QString::fromUtf8(p.readAllStandardError()) + p.errorString());
        return book;
    }
    const QJsonArray sheets = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue &v : sheets) {
        const QJsonObject o = v.toObject();
        ReadSheet s;
        s.name = o.value("name").toString();
        s.freeze = o.value("freeze").toString();
        const QJsonObject widths = o.value("widths").toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            s.widths.insert(it.key(), it.value().toDouble());
        for (const QJsonValue &row : o.value("rows").toArray()) {
            QStringList cells;
            for (const QJsonValue &c : row.toArray())
                cells << c.toString();
            // Trailing empty cells are the reader's, not the workbook's.
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            s.rows << cells;
        }
        book.sheets << s;
    }
    return book;
}

} // namespace qx::test
