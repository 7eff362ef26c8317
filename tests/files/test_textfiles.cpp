// SPDX-License-Identifier: GPL-3.0-or-later
// The single-recording text files without windows: the dialogs' type lists and name
// rules, the save range, the lines a chart and a table write (golden bytes, "OL" limits,
// the stop at the first empty point, quoting), saves that fail or are cancelled leaving
// the old file as it was, the stepwise reader on whole, cut, corrupt and odd files, the
// graph file open check, and the printed table's lines and places.
#include "FilesTestUtil.h"
#include "files/FileTypes.h"
#include "chart/ChartFile.h"
#include "files/SaveRange.h"
#include "files/TablePrintLayout.h"
#include "files/TextLines.h"
#include "files/TextSave.h"
#include "files/TextTableReader.h"

#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace qx;
using namespace qx::test;

using Rows = std::vector<QStringList>;
// Registers Rows with Qt's meta-type system so QTest::addColumn<Rows> and QFETCH can carry whole
// expected tables as data columns; LineRange is registered the same way for the graph save rows.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(LineRange)

namespace {

// Pads the given cells with empty strings up to TableModel::kColumns, so an expected row written
// with only its leading cells compares equal to a row read back from a model, which holds every
// column. For example row({"1", "a", "b"}) gives "1", "a", "b" and then empty cells up to
// kColumns; cells past kColumns are kept, not cut.
QStringList row(std::initializer_list<QString> cells)
{
    QStringList r(cells);
    while (r.size() < TableModel::kColumns)
        r << QString();
    return r;
}

// The expected contents of a table into which nothing was read: a single row of empty cells.
const Rows kEmptyTable = {row({})};

// The samples most rows write: a reading, a negative one, an over-range one, a round one.
const std::vector<std::array<float, 4>> kSamples = {
    {21.3f, -3.2f, 2600.0f, 100.0f},
    {2500.0f, -328.0f, 9999.0f, std::numeric_limits<float>::quiet_NaN()},
    {2500.1f, -328.1f, 0.0f, -0.5f},
};

} // namespace

// Each private slot is one test, and the ones with a _data twin run once per data row; rows that
// switch the locale rely on init to set it back before the next row.
class TestTextFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Every test and every data row starts under the American locale, so dates come out as
    // 3/14/26, times with AM/PM and decimals with a point; a row that sets French affects only its
    // own run.
    void init() { QLocale::setDefault(american()); }
    // Restores the C locale after the last test, so nothing later in the process inherits the
    // American default.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // --- dialogs and names ---------------------------------------------------------------

    void typeLists()
    {
        // The lists are pipe-separated pairs of a description and a pattern; passing true leaves
        // out the comma type, which the false lists add as a last pair.
        QCOMPARE(graphFileTypes(true),
                 QString("Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT"));
        QCOMPARE(graphFileTypes(false),
                 QString("Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|"
                         "EXCEL file format(*.CSV,seperated by comma)|*.CSV"));
        // The table lists carry exact blanks, around the single type and before the comma type,
        // and these comparisons fix them character for character.
        QCOMPARE(tableFileTypes(true), QString(" TXT file(*.txt,data seperated by tab) |*.TXT"));
        QCOMPARE(tableFileTypes(false),
                 QString("TXT file(*.txt,data seperated by tab)|*.TXT" "                             "
                         "|EXCEL file format(*.CSV,seperated by comma) |*.CSV"));
        QCOMPARE(graphDefaultSuffix(), QString("GHF"));
        QCOMPARE(tableDefaultSuffix(), QString("TXT"));
        // The comma type is offered by the user's decimal separator.
        QVERIFY(graphFileTypes().contains("CSV"));
        // Under a comma decimal separator the default lists drop the CSV type, while the American
        // default set by init keeps it, as the check just above shows.
        QLocale::setDefault(french());
        QVERIFY(!graphFileTypes().contains("CSV"));
        QVERIFY(!tableFileTypes().contains("CSV"));
    }

    void typeChange_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("suffix");
        // Type numbers count the list's types from 1: in the graph list 1 is GHF, 2 TXT and 3 CSV.
        // The shown name drops the folder and replaces what follows the last dot with the type's
        // suffix, so "/home/u/Documents/QX736/run.GHF" with type 2 becomes "run.TXT" and "a.b.ghf"
        // becomes "a.b.TXT"; a name without a dot gets the suffix added.
        QTest::newRow("graph: text type") << false << 2 << "/home/u/Documents/QX736/run.GHF" << "run.TXT" << "TXT";
        QTest::newRow("graph: comma type") << false << 3 << "run.ghf" << "run.CSV" << "CSV";
        QTest::newRow("graph: no extension yet") << false << 1 << "/data/run" << "run.GHF" << "GHF";
        QTest::newRow("graph: last dot only") << false << 2 << "a.b.ghf" << "a.b.TXT" << "TXT";
        QTest::newRow("table: padded text type") << true << 1 << "rows.CSV" << "rows.TXT" << "TXT";
        QTest::newRow("table: comma type") << true << 2 << "rows.TXT" << "rows.CSV" << "CSV";
        // Numbers outside the list, 4 here and also 0, give an empty name and an empty suffix.
        QTest::newRow("no such type") << false << 4 << "run.ghf" << "" << "";
        QTest::newRow("type 0") << false << 0 << "run.ghf" << "" << "";
    }
    void typeChange()
    {
        QFETCH(bool, table);
        QFETCH(int, type);
        QFETCH(QString, name);
        // Both functions are given the full list with the comma type, so every type number in the
        // data is resolved against the same patterns as a dialog without the restriction.
        const QString list = table ? tableFileTypes(false) : graphFileTypes(false);
        QTEST(fileNameForType(list, type, name), "shown");
        QTEST(typeSuffix(list, type), "suffix");
    }

    void nameRules_data()
    {
        QTest::addColumn<QString>("name");
        // The kind goes through int because the data column and the comparison below both use int.
        QTest::addColumn<int>("graphSave"); // GraphSaveKind
        QTest::addColumn<QString>("tableSeparator");
        QTest::addColumn<QString>("openSeparator"); // "" when the name opens no table
        using K = GraphSaveKind;
        // Extensions are matched after the last dot in any case: ".GHF" saves as a graph file but
        // opens no table, ".txt" uses tabs both ways and ".CsV" commas both ways.
        QTest::newRow("ghf") << "a/b.GHF" << int(K::GraphFile) << "\t" << "";
        QTest::newRow("txt") << "b.txt" << int(K::TabText) << "\t" << "\t";
        QTest::newRow("csv any case") << "b.CsV" << int(K::CommaText) << "," << ",";
        // The table save separator turns to a comma for any name ending in "csv", dot or not, as
        // "datacsv" shows, yet such a name is no graph text file and opens no table; ".csv" inside
        // a folder name, ".dat" and ".csvx" all give a tab and open nothing.
        QTest::newRow("csv without a dot") << "datacsv" << int(K::None) << "," << "";
        QTest::newRow("csv in the folder only") << "x.csv/data" << int(K::None) << "\t" << "";
        QTest::newRow("other extension") << "b.dat" << int(K::None) << "\t" << "";
        QTest::newRow("csvx") << "b.csvx" << int(K::None) << "\t" << "";
    }
    void nameRules()
    {
        QFETCH(QString, name);
        QTEST(int(graphSaveKind(name)), "graphSave");
        QTEST(QString(tableSaveSeparator(name)), "tableSeparator");
        const QChar open = textOpenSeparator(name);
        // A null QChar from textOpenSeparator means the name opens no table and is compared as an
        // empty string.
        QTEST(open.isNull() ? QString() : QString(open), "openSeparator");
        // openKind must report a text table exactly when textOpenSeparator finds a separator, so
        // the two functions agree on every name.
        QCOMPARE(openKind(name) == OpenKind::TextTable, !open.isNull());
    }

    // What the picture export writes for a chosen name and type (0 PNG, 1 PNG at twice the
    // size, 2 SVG, 3 PDF, -1 not known).
    void pictureNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("kind"); // PictureKind
        using K = PictureKind;
        // The extension, when it names a known format, wins over the type: "g.PDF" with type 2 is
        // written as PDF.
        QTest::newRow("png") << "a/g.png" << 0 << "a/g.png" << int(K::Png);
        // Both PNG types share the .png extension, so for "g.png" the type still chooses: 1 gives
        // the doubled size, -1 the plain one.
        QTest::newRow("png, twice the size") << "g.png" << 1 << "g.png" << int(K::Png2x);
        QTest::newRow("extension over type") << "g.PDF" << 2 << "g.PDF" << int(K::Pdf);
        QTest::newRow("svg, type not known") << "g.Svg" << -1 << "g.Svg" << int(K::Svg);
        QTest::newRow("png by extension, no type") << "g.png" << -1 << "g.png" << int(K::Png);
        // Without an extension the type's own suffix is added after the last path part, so the dot
        // in the folder "a.b" does not count; an unknown extension such as ".jpeg" is kept and the
        // type's suffix added after it.
        QTest::newRow("no extension: the type's") << "a.b/g" << 1 << "a.b/g.png" << int(K::Png2x);
        QTest::newRow("other extension: svg added") << "g.jpeg" << 2 << "g.jpeg.svg" << int(K::Svg);
        QTest::newRow("no extension, no type: png") << "g" << -1 << "g.png" << int(K::Png);
        QTest::newRow("pdf type") << "g.ps" << 3 << "g.ps.pdf" << int(K::Pdf);
    }
    void pictureNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        const PictureFile f = pictureFile(name, type);
        QTEST(f.name, "written");
        QTEST(int(f.kind), "kind");
        // The picture list is fixed with French descriptions whatever the locale, and its four
        // entries follow the type numbers 0 to 3 in order.
        QCOMPARE(pictureFileTypes(), QString("Image PNG|*.png|Image PNG, double résolution pour l'impression|*.png|"
                                             "Image vectorielle SVG|*.svg|Document PDF|*.pdf"));
    }

    // --- the range -----------------------------------------------------------------------

    void range_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("first");
        // The range is 1-based and inclusive; a count of 10 is passed to every row.
        QTest::addColumn<int>("last"); // first > last: nothing is written
        // With all set, the text fields are ignored, even unreadable ones, and the range is 1 to
        // the count.
        QTest::newRow("all") << true << "abc" << "" << true << 1 << 10;
        // Bounds given in either order are put in order, and a negative bound counts by its
        // magnitude, so "-3" to "4" gives 3 to 4.
        QTest::newRow("5 to 3") << false << "5" << "3" << true << 3 << 5;
        QTest::newRow("-3 counts as 3") << false << "-3" << "4" << true << 3 << 4;
        // A from of 0 is raised to 1 and a to past the count is cut to it; a from past the end
        // becomes count + 1, here 11, which leaves first > last. In "0 to 0" from becomes 1 while
        // to stays 0, again an empty range.
        QTest::newRow("0 counts as 1") << false << "0" << "2" << true << 1 << 2;
        QTest::newRow("to past the end") << false << "7" << "99" << true << 7 << 10;
        QTest::newRow("from past the end") << false << "15" << "20" << true << 11 << 10;
        QTest::newRow("0 to 0") << false << "0" << "0" << true << 1 << 0;
        QTest::newRow("blanks around") << false << " 2 " << "3" << true << 2 << 3;
        // Anything that is not a whole number after trimming is refused: letters, an empty field,
        // "2.5", or 99999999999, which is larger than an int holds.
        QTest::newRow("abc") << false << "abc" << "3" << false << 0 << 0;
        QTest::newRow("empty to") << false << "1" << "" << false << 0 << 0;
        QTest::newRow("decimal") << false << "1" << "2.5" << false << 0 << 0;
        QTest::newRow("too large") << false << "1" << "99999999999" << false << 0 << 0;
    }
    void range()
    {
        QFETCH(bool, all);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, valid);
        const RangeChoice c = resolveRange(all, from, to, 10);
        QCOMPARE(c.valid, valid);
        // The range fields mean nothing when the choice is invalid, so they are compared only for
        // valid rows.
        if (valid) {
            QTEST(c.range.from, "first");
            QTEST(c.range.to, "last");
        }
    }

    // --- what is written -----------------------------------------------------------------

    void channelText_data()
    {
        QTest::addColumn<bool>("fr");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // The limits are inclusive: 2500.0 and -328.0 are printed, while 2500.01, -328.01, 9999,
        // NaN and both infinities all give "OL".
        QTest::newRow("2500") << false << 2500.0f << "2500.0";
        QTest::newRow("above 2500") << false << 2500.01f << "OL";
        QTest::newRow("-328") << false << -328.0f << "-328.0";
        QTest::newRow("below -328") << false << -328.01f << "OL";
        QTest::newRow("no value 9999") << false << 9999.0f << "OL";
        QTest::newRow("NaN") << false << nan << "OL";
        QTest::newRow("infinity") << false << inf << "OL";
        QTest::newRow("-infinity") << false << -inf << "OL";
        QTest::newRow("one decimal") << false << 21.34f << "21.3";
        QTest::newRow("rounded") << false << 21.36f << "21.4";
        // The decimal separator follows the default locale, and thousands are never grouped, so
        // 2345.5 under French reads "2345,5".
        QTest::newRow("comma") << true << 21.3f << "21,3";
        QTest::newRow("no grouping") << true << 2345.5f << "2345,5";
        // Seven significant digits first, then one decimal: these floats lie just under the
        // half they were typed as.
        QTest::newRow("21.15 to seven digits") << false << 21.15f << "21.2";
        QTest::newRow("2.35 to seven digits") << false << 2.35f << "2.4";
        QTest::newRow("-2.35 to seven digits") << false << -2.35f << "-2.4";
        // 21.149994f gives 21.14999 at seven significant digits, still under the half, so one
        // decimal gives 21.1.
        QTest::newRow("eighth digit decides") << false << 21.149994f << "21.1";
        // 0.25 is exact in a float, and its half rounds up to 0.3; -0.04 rounds to zero and is
        // written without a minus sign.
        QTest::newRow("half") << false << 0.25f << "0.3";
        QTest::newRow("small negative") << false << -0.04f << "0.0";
        // Rounding may reach a limit without passing it: 2499.95 gives "2500,0" and -327.95 gives
        // "-328,0", not "OL".
        QTest::newRow("2499.95") << true << 2499.95f << "2500,0";
        QTest::newRow("-327.95") << true << -327.95f << "-328,0";
    }
    void channelText()
    {
        QFETCH(bool, fr);
        QFETCH(float, value);
        if (fr)
            QLocale::setDefault(french());
        QTEST(qx::channelText(value), "text");
    }

    void graphSave_data()
    {
        QTest::addColumn<bool>("fr");
        QTest::addColumn<QString>("name");
        QTest::addColumn<LineRange>("range");
        QTest::addColumn<QByteArray>("bytes");
        const LineRange all{1, 100};
        // The chart has room for 100 points but holds three samples, so writing stops after three
        // lines; each line is date, time and four channels ending in CR LF, the times one minute
        // apart, and the 2600 reading prints as "OL".
        QTest::newRow("tab, en") << false << "g.txt" << all
                                 << QByteArray("3/14/26\t9:30:00 AM\t21.3\t-3.2\tOL\t100.0\r\n"
                                               "3/14/26\t9:31:00 AM\t2500.0\t-328.0\tOL\tOL\r\n"
                                               "3/14/26\t9:32:00 AM\tOL\tOL\t0.0\t-0.5\r\n");
        QTest::newRow("comma, en") << false << "g.csv" << all
                                   << QByteArray("3/14/26,9:30:00 AM,21.3,-3.2,OL,100.0\r\n"
                                                 "3/14/26,9:31:00 AM,2500.0,-328.0,OL,OL\r\n"
                                                 "3/14/26,9:32:00 AM,OL,OL,0.0,-0.5\r\n");
        QTest::newRow("tab, fr") << true << "g.txt" << all
                                 << QByteArray("14/03/2026\t09:30:00\t21,3\t-3,2\tOL\t100,0\r\n"
                                               "14/03/2026\t09:31:00\t2500,0\t-328,0\tOL\tOL\r\n"
                                               "14/03/2026\t09:32:00\tOL\tOL\t0,0\t-0,5\r\n");
        // A comma file typed by hand under a comma decimal separator: the numbers are quoted.
        QTest::newRow("comma, fr") << true << "g.csv" << all
                                   << QByteArray("14/03/2026,09:30:00,\"21,3\",\"-3,2\",OL,\"100,0\"\r\n"
                                                 "14/03/2026,09:31:00,\"2500,0\",\"-328,0\",OL,OL\r\n"
                                                 "14/03/2026,09:32:00,OL,OL,\"0,0\",\"-0,5\"\r\n");
        QTest::newRow("points 2 to 3") << false << "g.txt" << LineRange{2, 3}
                                       << QByteArray("3/14/26\t9:31:00 AM\t2500.0\t-328.0\tOL\tOL\r\n"
                                                     "3/14/26\t9:32:00 AM\tOL\tOL\t0.0\t-0.5\r\n");
        // A range that starts past the end still counts as Saved and writes an empty file.
        QTest::newRow("from past the end") << false << "g.txt" << LineRange{101, 100} << QByteArray();
    }
    void graphSave()
    {
        QFETCH(bool, fr);
        QFETCH(QString, name);
        QFETCH(LineRange, range);
        if (fr)
            QLocale::setDefault(french());
        const ChartModel chart = chartWith(kSamples, 100);
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        // The separator comes from the name's kind, so only a ".csv" name gets commas here.
        const QChar separator = graphSaveKind(name) == GraphSaveKind::CommaText ? ',' : '\t';
        const TextSaveResult result = writeGraphText(chart, path, separator, range);
        QCOMPARE(result.status, TextSaveResult::Saved);
        QVERIFY(QFile::exists(path)); // an empty range still makes the file
        // The bytes are compared exactly, line ends included.
        QTEST(readBytes(path), "bytes");
    }

    // A chart prepared with 100 points of which 40 hold samples writes 40 lines.
    void fortyOfHundredPoints()
    {
        // Forty identical samples in a chart made for 100 points: the last written line is point
        // 40, at 9:30 plus 39 minutes, which is 10:09.
        std::vector<std::array<float, 4>> samples(40, {20.0f, 21.0f, 22.0f, 23.0f});
        const ChartModel chart = chartWith(samples, 100);
        const QString path = m_dir.filePath("forty.txt");
        // A Progress whose only override is begin, recording the total it is given.
        struct : Progress {
            int total = -1;
            void begin(int t) override { total = t; }
        } bar;
        const TextSaveResult result = writeGraphText(chart, path, '\t', resolveRange(true, {}, {}, 100).range, &bar);
        QCOMPARE(result.lines, 40);
        QCOMPARE(bar.total, 100); // the bar runs over the range asked for
        // Splitting on LF leaves the CR on each of the 40 lines and an empty element after the
        // last LF, hence 41 elements.
        const QList<QByteArray> lines = readBytes(path).split('\n');
        QCOMPARE(lines.size(), 41);
        QCOMPARE(lines[39], QByteArray("3/14/26\t10:09:00 AM\t20.0\t21.0\t22.0\t23.0\r"));
        QCOMPARE(lines[40], QByteArray());
    }

    // An X no calendar holds (a graph file may carry one) writes no date or time.
    void pointBeyondAnyDate()
    {
        ChartModel chart = chartWith(kSamples, 2);
        // Moves the second point, index 1, of all four series to an X of 1e300, out of any
        // calendar's reach.
        for (int s = 0; s < 4; ++s)
            chart.setX(s, 1, 1e300);
        const QString path = m_dir.filePath("far.txt");
        QCOMPARE(writeGraphText(chart, path, '\t', {1, 2}).status, TextSaveResult::Saved);
        // The far point keeps its separators and its four values; only its date and time are left
        // empty.
        QCOMPARE(readBytes(path), QByteArray("3/14/26\t9:30:00 AM\t21.3\t-3.2\tOL\t100.0\r\n"
                                             "\t\t2500.0\t-328.0\tOL\tOL\r\n"));
    }

    void tableSaveAndOpen_data()
    {
        QTest::addColumn<bool>("fr");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QByteArray>("bytes");
        // The row number in column 0 is not written; the six other cells each end with the
        // separator, so every line has a trailing tab or comma before CR LF, and an empty cell
        // leaves two separators side by side.
        QTest::newRow("tab, en") << false << "t.txt"
                                 << Rows{row({"1", "3/14/26", "9:30:00 AM", "21.3", "OL", "-3.2", "100.0"}),
                                         row({"2", "3/14/26", "9:31:00 AM", "", "", "", ""})}
                                 << QByteArray("3/14/26\t9:30:00 AM\t21.3\tOL\t-3.2\t100.0\t\r\n"
                                               "3/14/26\t9:31:00 AM\t\t\t\t\t\r\n");
        QTest::newRow("comma, en") << false << "t.csv"
                                   << Rows{row({"1", "3/14/26", "9:30:00 AM", "21.3", "OL", "-3.2", "100.0"})}
                                   << QByteArray("3/14/26,9:30:00 AM,21.3,OL,-3.2,100.0,\r\n");
        QTest::newRow("comma, fr, quoted") << true << "t.csv"
                                           << Rows{row({"1", "14/03/2026", "09:30:00", "21,3", "OL", "-3,2", "100,0"})}
                                           << QByteArray("14/03/2026,09:30:00,\"21,3\",OL,\"-3,2\",\"100,0\",\r\n");
        // A cell holding a quote or the separator is put in quotes with each inner quote doubled:
        // a lone quote becomes four quotes and "a\tb" is quoted in a tab file.
        QTest::newRow("quotes in a cell") << false << "t.txt"
                                          << Rows{row({"1", "say \"hi\"", "a\tb", "\"", "", "", "x"})}
                                          << QByteArray("\"say \"\"hi\"\"\"\t\"a\tb\"\t\"\"\"\"\t\t\tx\t\r\n");
        // An empty table window holds one empty row: it comes back numbered.
        QTest::newRow("one empty row") << false << "t.txt" << Rows{row({"1"})} << QByteArray("\t\t\t\t\t\t\r\n");
    }
    void tableSaveAndOpen()
    {
        QFETCH(bool, fr);
        QFETCH(QString, name);
        QFETCH(Rows, rows);
        if (fr)
            QLocale::setDefault(french());
        TableModel table;
        fillTable(table, rows);
        const QString path = m_dir.filePath(name);
        const TextSaveResult saved =
            writeTableText(table, path, tableSaveSeparator(name), resolveRange(true, {}, {}, table.rowCount()).range);
        QCOMPARE(saved.status, TextSaveResult::Saved);
        QTEST(readBytes(path), "bytes");

        // The same file is read back through the stepwise reader; equal rows show that the
        // writer's quoting undoes cleanly and that the numbers in column 0 are made again as 1, 2
        // and so on.
        TextTableOpen open(path);
        QVERIFY2(open.open(), qPrintable(open.error()));
        TableModel back;
        open.begin(back);
        open.run();
        QCOMPARE(rowsOf(back), rows);
        QCOMPARE(open.message(), QString());
    }

    // A save that cannot go through leaves the file as it was, and no other file beside it.
    void saveFailures_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // its start; the system's reason follows
        // The same three failures are made for a graph save and for a table save, each row named
        // after the kind.
        for (const bool table : {false, true}) {
            const char *what = table ? "table" : "graph";
            QTest::addRow("%s: read-only folder", what) << table << "read-only" << int(TextSaveResult::Failed)
                                                        << "Impossible de créer le fichier %1.\n";
            QTest::addRow("%s: write fails", what) << table << "size limit" << int(TextSaveResult::Failed)
                                                   << "Impossible d'écrire le fichier %1.\n";
            QTest::addRow("%s: cancelled", what) << table << "cancel" << int(TextSaveResult::Cancelled) << "";
        }
    }
    void saveFailures()
    {
        QFETCH(bool, table);
        QFETCH(QString, failure);
        // A fresh folder for each row, so a file left by one row cannot change the next.
        QTemporaryDir dir;
        // Reachable by the ordinary user the read-only row checks as.
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
        const QString folder = dir.filePath("out");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/old.txt";
        const QByteArray old("earlier content\r\n");
        QVERIFY(writeBytes(path, old));
        // The old file is made readable by others as well, so the final byte comparison can read
        // it under any of the three failures.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther);

        // 100000 lines of about 40 bytes are far more than the 64 KiB allowed below, so the write
        // fails partway; the same size gives the cancel room to happen after a few steps.
        const int points = 100000;
        const ChartModel chart = chartWith(std::vector<std::array<float, 4>>(points, {20.5f, 21, 22, 23}), points);
        TableModel rows;
        for (int r = 0; r < points; ++r)
            rows.appendRow(row({QString::number(r + 1), "3/14/26", "9:30:00 AM", "20.5", "21.0", "22.0", "23.0"}));
        const LineRange all{1, points};
        // The callback answers false once done reaches 3, and the Cancelled status expected for
        // that row shows the save ending there.
        StepProgress cancelAtThree([](int done) { return done < 3; });
        cancelAtThree.intervalMs = 0;
        // Only the cancel row gets a progress; the other two save without one.
        Progress *progress = failure == "cancel" ? &cancelAtThree : nullptr;

        const auto save = [&] {
            return table ? writeTableText(rows, path, '\t', all, progress)
                         : writeGraphText(chart, path, '\t', all, progress);
        };
        TextSaveResult result;
        if (failure == "read-only") {
            // The save runs while readOnly is in scope, and the expected error is the one for a
            // file that cannot be created.
            ReadOnlyFolder readOnly(folder);
            result = save();
        } else if (failure == "size limit") {
            // The file system takes no more than 64 KiB, as a full disk would.
            rlimit before{};
            // The soft limit is lowered and the hard one kept. SIGXFSZ is ignored before the limit
            // takes effect, so passing 64 KiB makes the write call fail instead of ending the
            // process; both are restored in reverse order right after the save, before any later
            // check writes files.
            getrlimit(RLIMIT_FSIZE, &before);
            const rlimit small{64 * 1024, before.rlim_max};
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
            result = save();
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, oldHandler);
        } else {
            result = save();
        }
        QTEST(int(result.status), "status");
        QFETCH(QString, message);
        if (message.isEmpty()) {
            QCOMPARE(result.error, QString());
        } else {
            // The error must start with the message for the native path and go on beyond it, where
            // the system's reason follows.
            const QString start = message.arg(QDir::toNativeSeparators(path));
            QVERIFY2(result.error.startsWith(start) && result.error.size() > start.size(), qPrintable(result.error));
        }
        // Whatever the failure, the old bytes must still be there and the folder may hold nothing
        // but old.txt; hidden files are listed too, so a leftover dot file would fail the check.
        QCOMPARE(readBytes(path), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
    }

    // --- reading into a table ------------------------------------------------------------

    void openLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("message");
        const QString none;
        QTest::newRow("three fields") << "a.csv" << QByteArray("3/14/26,9:30:00 AM,21.3\r\n")
                                      << Rows{row({"1", "3/14/26", "9:30:00 AM", "21.3"})} << none;
        QTest::newRow("first line without tab") << "a.txt" << QByteArray("no tab here\r\n") << kEmptyTable << none;
        QTest::newRow("first line without tab, more follows")
            << "a.txt" << QByteArray("no tab here\r\n1\t2\r\n") << kEmptyTable
            << "Lecture arrêtée à la ligne 1 : cette ligne ne contient pas de séparateur.";
        QTest::newRow("empty file") << "a.txt" << QByteArray() << kEmptyTable << none;
        // The separator comes from the name, so a tab file named ".csv" has no separator in its
        // line and gives an empty table.
        QTest::newRow("tab file read as comma file") << "a.csv" << QByteArray("a\tb\r\n") << kEmptyTable << none;
        // Fields fill columns 1 to 6, the row number taking column 0, and a seventh field and
        // beyond are dropped.
        QTest::newRow("fields after the sixth dropped")
            << "a.txt" << QByteArray("a\tb\tc\td\te\tf\tg\th\r\n") << Rows{row({"1", "a", "b", "c", "d", "e", "f"})}
            << none;
        QTest::newRow("empty fields") << "a.csv" << QByteArray(",b,,d\r\n") << Rows{row({"1", "", "b", "", "d"})}
                                      << none;
        // A quoted field loses its quotes and undoubles inner ones; a quote inside an unquoted
        // field, as in x"y", is kept as it is.
        QTest::newRow("quoted fields")
            << "a.csv" << QByteArray("\"21,3\",\"say \"\"hi\"\"\",x\"y\",\"\"\r\n")
            << Rows{row({"1", "21,3", "say \"hi\"", "x\"y\"", ""})} << none;
        // Text after a closing quote is joined to the field, giving "21,35"; an unclosed quote is
        // kept as text and the comma after it still splits the field.
        QTest::newRow("text after a closing quote") << "a.csv" << QByteArray("\"21,3\"5,b\r\n")
                                                    << Rows{row({"1", "21,35", "b"})} << none;
        QTest::newRow("quote never closed") << "a.csv" << QByteArray("\"abc,d\r\n")
                                            << Rows{row({"1", "\"abc", "d"})} << none;
        // A lone LF ends a line as well as CR LF, and a last line without an ending is still read;
        // a file cut inside a quote keeps the open quote as for an unclosed one.
        QTest::newRow("line feeds only, last line without one")
            << "a.csv" << QByteArray("a,b\nc,d") << Rows{row({"1", "a", "b"}), row({"2", "c", "d"})} << none;
        QTest::newRow("cut inside a quote") << "a.csv" << QByteArray("a,b\r\nc,\"2")
                                            << Rows{row({"1", "a", "b"}), row({"2", "c", "\"2"})} << none;
        // A line without separator in the middle stops reading with a message naming its line, 3
        // here; as the last line, or followed only by blank lines, it ends the reading with no
        // message.
        QTest::newRow("stops at a line without separator")
            << "a.csv" << QByteArray("a,b\r\nc,d\r\nEND\r\ne,f\r\n")
            << Rows{row({"1", "a", "b"}), row({"2", "c", "d"})}
            << "Lecture arrêtée à la ligne 3 : cette ligne ne contient pas de séparateur.";
        QTest::newRow("the last line without separator") << "a.csv" << QByteArray("a,b\r\nEND\r\n")
                                                         << Rows{row({"1", "a", "b"})} << none;
        QTest::newRow("blank lines at the end") << "a.csv" << QByteArray("a,b\r\n\r\n\n\r\n")
                                                << Rows{row({"1", "a", "b"})} << none;
        // 65533 x's plus ",y" make a 65535-character line, which is read; one x more, 65536
        // characters, is refused with nothing read from that line on.
        QTest::newRow("a line as long as a row holds")
            << "a.csv" << QByteArray(65533, 'x') + ",y"
            << Rows{row({"1", QString(65533, 'x'), "y"})} << none;
        QTest::newRow("a line one longer than a row holds")
            << "a.csv" << QByteArray(65534, 'x') + ",y" << kEmptyTable
            << "Lecture arrêtée à la ligne 1 : cette ligne est trop longue.";
        // A too-long second line keeps the first row and drops everything after it, "c,d"
        // included; an unended last line of 200000 bytes is refused the same way.
        QTest::newRow("a longer line")
            << "a.csv" << QByteArray("a,b\r\n") + QByteArray(65536, 'x') + ",y\r\nc,d\r\n"
            << Rows{row({"1", "a", "b"})} << "Lecture arrêtée à la ligne 2 : cette ligne est trop longue.";
        QTest::newRow("a longer last line without its end")
            << "a.txt" << QByteArray("a\tb\n") + QByteArray(200000, 'x') << Rows{row({"1", "a", "b"})}
            << "Lecture arrêtée à la ligne 2 : cette ligne est trop longue.";
        // The UTF-8 byte order mark is skipped and the rest decoded as UTF-8, so the degree sign
        // arrives as one character.
        QTest::newRow("UTF-8 with its mark")
            << "a.csv" << QByteArray("\xEF\xBB\xBF" "14/03/2026,09:30:00,\"21,3\",\xC2\xB0" "C\r\n")
            << Rows{row({"1", "14/03/2026", "09:30:00", "21,3", "°C"})} << none;
        // Each byte that is no UTF-8 becomes one U+FFFD, while NUL and 0x01 are kept as
        // characters; the explicit size 7 keeps the NUL inside the array.
        QTest::newRow("bytes that are no UTF-8") << "a.csv" << QByteArray("\xFF\xFE,\x00\x01\r\n", 7)
                                                 << Rows{row({"1", "\uFFFD\uFFFD", QString(QChar(0)) + QChar(1)})}
                                                 << none;
        // Bytes that are no UTF-8 shown as replacement characters, three bytes each when kept:
        // the row counts what is shown.
        QTest::newRow("shown longer than read, still a row")
            << "a.txt" << QByteArray(30000, '\xFF') + "\tx\r\n2\t\xC3\xA9\r\n"
            << Rows{row({"1", QString(30000, QChar(0xFFFD)), "x"}), row({"2", "2", "\u00E9"})} << none;
        // 65534 replacement characters plus a tab and "x" make 65536 shown characters, one too
        // many, although the file holds fewer bytes than that; 65533 of them make 65535 and pass.
        QTest::newRow("shown one longer than a row holds")
            << "a.txt" << QByteArray(65534, '\xFF') + "\tx" << kEmptyTable
            << "Lecture arrêtée à la ligne 1 : cette ligne est trop longue.";
        QTest::newRow("shown as long as a row holds")
            << "a.txt" << QByteArray(65533, '\xFF') + "\tx"
            << Rows{row({"1", QString(65533, QChar(0xFFFD)), "x"})} << none;
    }
    // Each row is read twice: once from the file by TextTableOpen and once fed to a
    // TextTableReader one byte at a time, so every line end, CR LF pair, quote and UTF-8 sequence
    // is split somewhere; both paths must give the same rows and message.
    void openLines()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(name);
        QVERIFY(writeBytes(path, bytes));
        TextTableOpen open(path);
        QVERIFY2(open.open(), qPrintable(open.error()));
        TableModel table;
        open.begin(table);
        open.run();
        QCOMPARE(rowsOf(table), rows);
        QCOMPARE(open.message(), message);
        // The table must not be left with its updates suspended once the reading ends.
        QVERIFY(!table.updatesSuspended());

        // The same bytes one at a time: lines and line ends cut anywhere.
        TableModel byByte;
        // The reader takes the separator as a plain char, taken from the same name rule that
        // TextTableOpen uses.
        TextTableReader reader(byByte, char(textOpenSeparator(name).unicode()));
        // Feeding stops as soon as the reader wants no more, just as it would after a stop
        // message, and finish ends the input, which rows on a last line without an ending depend
        // on.
        for (qsizetype i = 0; i < bytes.size() && reader.wantsMore(); ++i)
            reader.feed(QByteArrayView(bytes).sliced(i, 1));
        reader.finish();
        QCOMPARE(rowsOf(byByte), rows);
        QCOMPARE(reader.message(), message);
    }

    void openRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // its start
        QTest::newRow("a folder") << "folder.txt" << "Le fichier %1 n'est pas un fichier ordinaire.";
        QTest::newRow("a pipe") << "pipe.csv" << "Le fichier %1 n'est pas un fichier ordinaire.";
        QTest::newRow("missing") << "missing.txt" << "Impossible d'ouvrir le fichier %1.\n";
        // A plain file whose name has another extension is refused with the same message as a
        // missing file, before its content is looked at.
        QTest::newRow("other extension") << "plain.dat" << "Impossible d'ouvrir le fichier %1.\n";
    }
    void openRefusals()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        // The folder, the pipe and the plain file are made for every row; on later rows they
        // already exist, and the calls' results are not checked.
        QDir().mkdir(m_dir.filePath("folder.txt"));
        mkfifo(QFile::encodeName(m_dir.filePath("pipe.csv")).constData(), 0600);
        writeBytes(m_dir.filePath("plain.dat"), "a\tb\r\n");
        TextTableOpen open(path);
        QVERIFY(!open.open());
        QFETCH(QString, error);
        QVERIFY2(open.error().startsWith(error.arg(QDir::toNativeSeparators(path))), qPrintable(open.error()));
    }

    // Cancelling, or the table window going away, ends the reading with the rows so far.
    void openEndsEarly_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("cancelled") << false;
        QTest::newRow("table window closed") << true;
    }
    void openEndsEarly()
    {
        QFETCH(bool, closeWindow);
        QByteArray bytes;
        // 100000 lines, so the first report comes long before the end of the file.
        for (int r = 0; r < 100000; ++r)
            bytes += "3/14/26,9:30:00 AM,21.3,OL,-3.2,100.0,\r\n";
        const QString path = m_dir.filePath("large.csv");
        QVERIFY(writeBytes(path, bytes));
        TextTableOpen open(path);
        QVERIFY(open.open());
        auto *table = new TableModel;
        open.begin(*table);
        int reports = 0;
        int reportedRows = 0;
        // The first report either answers false, which cancels, or deletes the table and answers
        // true; in both cases reading must end after that single report, keeping the rows read so
        // far.
        StepProgress report([&](int rows) {
            ++reports;
            reportedRows = rows;
            if (closeWindow) {
                delete table;
                table = nullptr;
                return true;
            }
            return false;
        });
        report.intervalMs = 0;
        open.run(&report);
        QCOMPARE(reports, 1);
        QCOMPARE(reportedRows, open.rows());
        QCOMPARE(open.message(), QString());
        QVERIFY(open.rows() > 0 && open.rows() < 100000);
        // When the table survives, its rows, its resumed updates and the number in its last row
        // must all match the count reported by open.
        if (table) {
            QVERIFY(open.cancelled());
            QCOMPARE(table->rowCount(), open.rows());
            QVERIFY(!table->updatesSuspended());
            QCOMPARE(table->cell(open.rows() - 1, 0), QString::number(open.rows()));
            delete table;
        }
    }

    // --- graph files ---------------------------------------------------------------------

    void graphFileOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // empty: it opens
        QTest::newRow("length N and N bytes") << "whole" << "";
        QTest::newRow("length one larger than the file") << "long" << "Lecture au-delà de la fin du fichier %1.";
        QTest::newRow("length field cut") << "head" << "Lecture au-delà de la fin du fichier %1.";
        QTest::newRow("block damaged") << "corrupt" << "Le fichier %1 n'est pas un graphique valide.\n";
        QTest::newRow("a folder") << "folder" << "Le fichier %1 n'est pas un fichier ordinaire.";
        QTest::newRow("a pipe") << "pipe" << "Le fichier %1 n'est pas un fichier ordinaire.";
    }
    void graphFileOpen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const ChartModel saved = chartWith(kSamples, 5);
        const QString path = m_dir.filePath(kind + ".ghf");
        QVERIFY(storeChartFile(saved, path, nullptr));
        QByteArray bytes = readBytes(path);
        // n is the file size less the first four bytes; the "whole" row shows that those four
        // bytes hold this length.
        const quint32 n = quint32(bytes.size() - 4);
        if (kind == "long")
            bytes.replace(0, 4, QByteArray(1, char((n + 1) & 0xFF)) + char((n + 1) >> 8 & 0xFF) +
                                    char((n + 1) >> 16 & 0xFF) + char((n + 1) >> 24 & 0xFF));
        // Three bytes are not enough for the length field itself.
        if (kind == "head")
            bytes.truncate(3);
        if (kind == "corrupt")
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        QFile::remove(path);
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "pipe")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(writeBytes(path, bytes));

        // A chart that differs from the saved one, with its state taken first, so a failed open
        // can be shown to leave it untouched.
        ChartModel chart = chartWith({{1, 2, 3, 4}}, 1);
        const QByteArray before = chart.storeState();
        QString why;
        const bool opened = loadChartFile(chart, path, &why);
        QCOMPARE(opened, error.isEmpty());
        if (opened) {
            QCOMPARE(chart.storeState(), saved.storeState());
        } else {
            // The message may carry the path as given or in native form, so either start is
            // accepted.
            QVERIFY2(why.startsWith(error.arg(path)) || why.startsWith(error.arg(QDir::toNativeSeparators(path))),
                     qPrintable(why));
            QCOMPARE(chart.storeState(), before);
        }
    }

    // --- the printed table ---------------------------------------------------------------

    void printedLines_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("line");
        // Columns are 10, 10, 17 and then four of 10 characters, each cell left-justified with its
        // blanks kept, so a full line is 77 characters.
        QTest::newRow("heading") << QStringList{"No", "Date", "Time", "T1 (°C)", "T2 (°C)", "T3 (°C)", "T4 (°C)"}
                                 << "No        Date      Time             T1 (°C)   T2 (°C)   T3 (°C)   T4 (°C)   ";
        QTest::newRow("a row") << QStringList{"1", "3/14/26", "9:30:00 AM", "21.3", "OL", "-3.2", "100.0"}
                               << "1         3/14/26   9:30:00 AM       21.3      OL        -3.2      100.0     ";
        // A cell that fills its column keeps one blank before the next.
        QTest::newRow("12 characters push the rest")
            << QStringList{"1", "2026-03-14AB", "09:30:00", "21,3", "", "", ""}
            << "1         2026-03-14AB 09:30:00         21,3                                    ";
        // A cell exactly as wide as its column, such as the 10-character date, also gets a blank,
        // so the time starts one place late; cells not given write nothing, so this line ends
        // after the fourth.
        QTest::newRow("a date that fills its column")
            << QStringList{"1", "13/12/2026", "10:57:57", "21,3"} << "1         13/12/2026 10:57:57         21,3      ";
        // An empty date is still padded to 10, and the 20-character time takes 21 places.
        QTest::newRow("long time") << QStringList{"7", "", "09:30:00 heure d'été", "x"}
                                   << "7                   09:30:00 heure d'été x         ";
    }
    void printedLines()
    {
        QFETCH(QStringList, cells);
        QTEST(printedLine(cells), "line");
    }

    void printedTable()
    {
        TableModel table;
        fillTable(table, {row({"1", "3/14/26", "9:30:00 AM", "21.3", "OL", "-3.2", "100.0"})});
        QCOMPARE(printedTableLine(table, 0),
                 QString("No        Date      Time             T1 (°C)   T2 (°C)   T3 (°C)   T4 (°C)   "));
        QCOMPARE(printedTableLine(table, 1),
                 QString("1         3/14/26   9:30:00 AM       21.3      OL        -3.2      100.0     "));
    }

    void printPlaces_data()
    {
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("newPage");
        // 35 / 10: three lines a page.
        QTest::newRow("first line") << 35 << 10 << 0 << 1 << 10 << false;
        QTest::newRow("last of page 1") << 35 << 10 << 2 << 1 << 30 << false;
        // A new page begins at each multiple of 3 lines after the first, and that line sits at y =
        // 10 again.
        QTest::newRow("row L starts page 2 at y = h") << 35 << 10 << 3 << 2 << 10 << true;
        QTest::newRow("second of page 2") << 35 << 10 << 4 << 2 << 20 << false;
        QTest::newRow("row 2L") << 35 << 10 << 6 << 3 << 10 << true;
        QTest::newRow("page lower than a line") << 5 << 10 << 1 << 2 << 10 << true;
        QTest::newRow("no line height") << 35 << 0 << 1 << 1 << 2 << false;
    }
    void printPlaces()
    {
        QFETCH(int, pageHeight);
        QFETCH(int, lineHeight);
        QFETCH(int, line);
        const PrintPlace place = printPlace(line, printPage(pageHeight, lineHeight));
        // Every line starts at x = 1, whatever the page.
        QCOMPARE(place.x, 1);
        QTEST(place.page, "page");
        QTEST(place.y, "y");
        QTEST(place.newPage, "newPage");
    }
};

// A test main without a GUI application: none of these tests draws or prints.
QTEST_GUILESS_MAIN(TestTextFiles)
#include "test_textfiles.moc"
