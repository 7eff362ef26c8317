// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook export read back by an independent reader (openpyxl): every cell's type
// and value, the statistics, the facts, the sheet names, and the targets it cannot use.
#include "FilesTestUtil.h"
#include "files/Workbook.h"
#include "support/WorkbookReader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <optional>

using namespace qx;
using namespace qx::test;

namespace {

// Three samples and two points not reached, one minute apart from 09:30: values that
// round, the meter's marks for over range (3276.7) and no reading (−3276.8), the chart's
// null value, NaN and the range's edge; a user's annotation with two lines, a cross, and
// the readout of the point under the mouse, which is none of the user's.
ChartModel sampleChart()
{
    // Each inner list is one sample's four channels. In the rows checked below, 9999.0 and 3276.7
    // leave the reading empty with "OL" in its state column, −3276.8 gives "----", and 22.04,
    // −19.96, 0.04 and −0.04 come back as 22.0, −20.0, 0.0 and 0.0.
    ChartModel m = chartWith({{21.5f, 22.04f, 9999.0f, -19.96f},
                              {3276.7f, -3276.8f, 0.04f, -0.04f},
                              {22.45f, NAN, 100.0f, 2500.0f}},
                             5);
    // Annotation 2 is a cross at the first sample whose text is a point readout; the facts sheet
    // lists no annotation at 09:30, so this one is left out.
    m.setAnnotationType(2, kAnnotationCross);
    m.setAnnotationX(2, firstSampleTime());
    m.setAnnotationText(2, "09:30:00\r21.5");
    // 1/1440 of a day is one minute, so annotations 3 and 4 fall on the 09:31 and 09:32 samples.
    m.setAnnotationX(3, firstSampleTime() + 1 / 1440.0);
    // The carriage return comes back as a line feed in the facts sheet's text cell.
    m.setAnnotationText(3, QString("Début\rchauffe"));
    // A cross with no text still gets a row in the facts sheet, holding only its time.
    m.setAnnotationType(4, kAnnotationCross);
    m.setAnnotationX(4, firstSampleTime() + 2 / 1440.0);
    return m;
}

// Sheet names in workbook order, so each comparison also checks the order of the sheets.
QStringList names(const ReadWorkbook &book)
{
    QStringList n;
    for (const ReadSheet &s : book.sheets)
        n << s.name;
    return n;
}

// Hidden entries are listed too, so a leftover temporary or lock file shows up in the comparisons.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    void samplesAndFacts()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("mesures.xlsx");
        // A file already under the name, so the export must replace it rather than fail.
        QVERIFY(writeBytes(path, "an older file"));
        const ChartModel chart = sampleChart();
        WorkbookRecording r;
        r.sheet = "Mesures";
        r.chart = &chart;
        r.serial = "QX7360001";
        r.unit = "C";
        r.thermocouple = "K";
        const WorkbookResult result = writeWorkbook(path, {r}, WorkbookLabels::translated(), french());
        QVERIFY2(result.ok(), qPrintable(result.reason));
        // Only the workbook is left in the folder, with nothing written beside it.
        QCOMPARE(entries(folder.path()), QStringList{"mesures.xlsx"});

        const ReadWorkbook book = readWorkbookBack(path);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(names(book), QStringList({"Mesures", "Informations"}));
        const ReadSheet &data = book.sheets[0];
        // The header row stays in view while the samples scroll.
        QCOMPARE(data.freeze, QString("A2"));
        QCOMPARE(data.rows.size(), 4);
        QCOMPARE(data.rows[0], QStringList({"s:Date et heure", "s:T1", "s:T2", "s:T3", "s:T4", "s:État T1", "s:État T2",
                                            "s:État T3", "s:État T4"}));
        // Cells read back as a type prefix and value (s text, n number, d date, empty for none);
        // trailing empty cells are absent, which is why this row has eight entries under nine
        // headers.
        QCOMPARE(data.rows[1], QStringList({"d:2026-03-14 09:30:00.000", "n:21.5", "n:22.0", "", "n:-20.0", "", "", "s:OL"}));
        // Here 3276.7 marks T1 "OL" and −3276.8 marks T2 "----"; both readings stay empty.
        QCOMPARE(data.rows[2], QStringList({"d:2026-03-14 09:31:00.000", "", "", "n:0.0", "n:0.0", "s:OL", "s:----"}));
        // 22.45f comes back as 22.5, and the NaN in T2 also reads as "OL".
        QCOMPARE(data.rows[3], QStringList({"d:2026-03-14 09:32:00.000", "n:22.5", "", "n:100.0", "n:2500.0", "", "s:OL"}));
        // Wide enough for a date-time, narrower for a reading.
        QVERIFY2(data.widths.value("A") >= 18 && data.widths.value("B") >= 7 && data.widths.value("B") < 12,
                 qPrintable(QString("%1 %2").arg(data.widths.value("A")).arg(data.widths.value("B"))));

        // The statistics as the window shows them: one decimal, "OL" beyond −400 … 3000.
        const ReadSheet &facts = book.sheets[1];
        // Worked means: T1 (21.5 + 22.45) / 2 = 21.975 gives 22.0; T3 (0.04 + 100) / 2 = 50.02
        // gives 50.0, leaving out 9999; T4 (−19.96 − 0.04 + 2500) / 3 = 826.67 gives 826.7. An
        // extreme shown as "OL" leaves its time cell empty.
        const QList<QStringList> expected = {
            {"s:Mesures"},
            {"s:Numéro de série", "s:QX7360001"},
            {"s:Début", "d:2026-03-14 09:30:00.000"},
            {"s:Intervalle (s)", "n:60.0"},
            {"s:Nombre de mesures", "n:3.0"},
            {"s:Unité enregistrée", "s:C"},
            {"s:Type de thermocouple", "s:K"},
            {"s:Voie", "s:MAX", "s:MAX à", "s:MIN", "s:MIN à", "s:MOY"},
            {"s:T1", "s:OL", "", "n:21.5", "d:2026-03-14 09:30:00.000", "n:22.0"},
            {"s:T2", "n:22.0", "d:2026-03-14 09:30:00.000", "s:OL", "", "n:22.0"},
            {"s:T3", "n:100.0", "d:2026-03-14 09:32:00.000", "n:0.0", "d:2026-03-14 09:31:00.000", "n:50.0"},
            {"s:T4", "n:2500.0", "d:2026-03-14 09:32:00.000", "n:-20.0", "d:2026-03-14 09:30:00.000", "n:826.7"},
            {"s:Annotations", "s:Heure", "s:Texte"},
            {"", "d:2026-03-14 09:31:00.000", "s:Début\nchauffe"},
            {"", "d:2026-03-14 09:32:00.000"},
        };
        QCOMPARE(facts.rows, expected);

        // Date-times carry the user's notation with seconds, readings one decimal.
        const ReadWorkbook formats = readWorkbookBack(path, true);
        QVERIFY2(formats.error.isEmpty(), qPrintable(formats.error));
        // The second read adds each cell's number format after a bar; the date format is the one
        // for the french() notation passed to writeWorkbook.
        QCOMPARE(formats.sheets[0].rows[1].mid(0, 2),
                 QStringList({"d:2026-03-14 09:30:00.000|dd/mm/yyyy hh:mm:ss", "n:21.5|0.0"}));
    }

    // Every data set: a sheet each, and their facts one block after the other.
    void sheetNames()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("sets.xlsx");
        // One sample is enough here, and all six recordings share this chart.
        const ChartModel chart = chartWith({{1, 2, 3, 4}}, 1);
        std::vector<WorkbookRecording> recordings;
        for (const QString &name : {QString("a/b:c"), QString("Informations"), QString(40, 'x'), QString("a/b:c"),
                                    QString("'quoted'"), QString()}) {
            WorkbookRecording r;
            r.sheet = name;
            r.chart = &chart;
            recordings.push_back(r);
        }
        const WorkbookResult result = writeWorkbook(path, recordings, WorkbookLabels::translated(), french());
        QVERIFY2(result.ok(), qPrintable(result.reason));
        const ReadWorkbook book = readWorkbookBack(path);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        // Slash, colon and quote become underscores, 40 characters are cut to 31, a clash with an
        // earlier sheet or with the facts sheet gets " (2)", the empty name becomes "1", and the
        // facts sheet comes last.
        QCOMPARE(names(book), QStringList({"a_b_c", "Informations (2)", QString(31, 'x'), "a_b_c (2)", "_quoted_", "1",
                                           "Informations"}));
        const QList<QStringList> &facts = book.sheets.last().rows;
        QCOMPARE(facts[0], QStringList{"s:a_b_c"});
        // Each block ends with an empty row; the next one starts with its sheet's name.
        const qsizetype second = facts.indexOf(QStringList{"s:Informations (2)"});
        QVERIFY(second > 0);
        // The row just before the second block is empty.
        QCOMPARE(facts[second - 1], QStringList());
    }

    void dateTimeFormats_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        // Each locale's own order and separators are kept, with seconds added; en_US keeps its
        // 12-hour clock with AM/PM.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "m/d/yy h:mm:ss AM/PM";
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << "dd/mm/yyyy hh:mm:ss";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "dd.mm.yy hh:mm:ss";
        QTest::newRow("C") << QLocale::c() << "d mmm yyyy hh:mm:ss";
    }
    void dateTimeFormats()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QCOMPARE(spreadsheetDateTimeFormat(locale), format);
    }

    // A target it cannot use: nothing is left behind, the reason is the system's, and a
    // file already under the name keeps its bytes.
    void unusableTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("status");
        // All three cases expect CannotCreate, whether the folder is missing, a folder holds the
        // name, or the folder refuses writes.
        QTest::newRow("missing folder") << "none/x.xlsx" << false << int(WorkbookResult::CannotCreate);
        QTest::newRow("a folder under the name") << "sub" << false << int(WorkbookResult::CannotCreate);
        QTest::newRow("read-only folder") << "kept.xlsx" << true << int(WorkbookResult::CannotCreate);
    }
    void unusableTargets()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        QFETCH(int, status);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("sub"));
        QVERIFY(writeBytes(folder.filePath("kept.xlsx"), "the user's workbook"));
        // The listing is taken before the export and compared after it.
        const QStringList before = entries(folder.path());
        const ChartModel chart = sampleChart();
        WorkbookRecording r;
        r.sheet = "Mesures";
        r.chart = &chart;
        WorkbookResult result;
        {
            // The inner block ends the ReadOnlyFolder's lifetime before the checks below read the
            // folder.
            std::optional<ReadOnlyFolder> locked;
            if (readOnly)
                locked.emplace(folder.path());
            result = writeWorkbook(folder.filePath(name), {r}, WorkbookLabels::translated(), french());
        }
        QCOMPARE(int(result.status), status);
        // The reason must say something whatever the cause.
        QVERIFY(!result.reason.isEmpty());
        QCOMPARE(entries(folder.path()), before);
        // The existing workbook keeps its bytes even when the export fails.
        QCOMPARE(readBytes(folder.filePath("kept.xlsx")), QByteArray("the user's workbook"));
    }

    // A spreadsheet of its own reads the workbook's types whatever its locale.
    void libreOfficeReadsTypes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US.UTF-8";
        QTest::newRow("fr_FR") << "fr_FR.UTF-8";
        QTest::newRow("de_DE") << "de_DE.UTF-8";
    }
    void libreOfficeReadsTypes()
    {
        QFETCH(QString, locale);
        // Without soffice on the path the test is skipped rather than failed.
        const QString office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty())
            QSKIP("LibreOffice (libreoffice-calc-nogui) is not installed here");
        QTemporaryDir folder;
        const QString path = folder.filePath("mesures.xlsx");
        const ChartModel chart = sampleChart();
        WorkbookRecording r;
        r.sheet = "Mesures";
        r.chart = &chart;
        QVERIFY(writeWorkbook(path, {r}, WorkbookLabels::translated(), french()).ok());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL sets the locale under test; HOME and the UserInstallation profile point into the
        // temporary folder, so no existing profile is used.
        env.insert("LC_ALL", locale);
        env.insert("HOME", folder.path());
        p.setProcessEnvironment(env);
        // Converting to fods writes flat XML as mesures.fods in the output folder, where each
        // cell's type and value can be searched as text.
        p.start(office, {"--headless", "-env:UserInstallation=file://" + folder.filePath("profile"), "--convert-to",
                         "fods", "--outdir", folder.path(), path});
        // Waits up to 180000 ms, three minutes, for the conversion.
        QVERIFY(p.waitForFinished(180000));
        const QString flat = QString::fromUtf8(readBytes(folder.filePath("mesures.fods")));
        // If nothing was written, the failure message carries the converter's error output.
        QVERIFY2(!flat.isEmpty(), p.readAllStandardError().constData());
        // The first sample: a date, then numbers.
        QVERIFY(flat.contains("office:value-type=\"date\" office:date-value=\"2026-03-14T09:30:00\""));
        QVERIFY(flat.contains("office:value-type=\"float\" office:value=\"21.5\""));
        // The stored value is −20, not −19.96, so the rounding is in the number itself and not
        // only in its display format.
        QVERIFY(flat.contains("office:value-type=\"float\" office:value=\"-20\""));
    }
};

// The tests need no GUI, so they run under a core application.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
