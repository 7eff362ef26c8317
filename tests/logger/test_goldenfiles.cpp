// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-written memory images (tests/fixtures/*.hex) opened as collections, and every file
// the program writes of them compared whole with the file written by hand beside them:
// the collection file it saves, and the tab and comma lines of a data set as the data
// logger window's chart holds it; and the data set grid's texts.
#include "LoggerTestUtil.h"
#include "support/HexFixture.h"

#include "chart/ChartModel.h"
#include "files/TextSave.h"
#include "logger/DataSetGrid.h"

#include <QLocale>
#include <QTemporaryDir>

using namespace qx;
using namespace qx::test;

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A fixture image opened as a collection by the data logger of `rig`.
void openFixture(LoggerRig &rig, const QString &image)
{
    QByteArray bytes;
    QString error;
    QVERIFY2(readHexFile(fixturePath(image), bytes, error), qPrintable(error));
    const QString path = rig.folder.filePath(QStringLiteral("opened.ch4"));
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(rig.open(path).status, OpenResult::Opened);
}

} // namespace

class TestGoldenFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void collectionFile_data();
    void collectionFile();
    void textFiles_data();
    void textFiles();
    void dataSetGrid_data();
    void dataSetGrid();
};

void TestGoldenFiles::collectionFile_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("length");

    QTest::newRow("two sets, as downloaded") << "memory-two-sets.hex" << "memory-two-sets.hex" << 2896;
    QTest::newRow("cut inside its last set") << "memory-cut-set.hex" << "memory-cut-set.hex" << 2874;
    QTest::newRow("length rule short of the image") << "memory-short-copy.hex" << "memory-short-copy.ch4.hex" << 4353;
}

void TestGoldenFiles::collectionFile()
{
    QFETCH(QString, image);
    QFETCH(QString, expected);
    QFETCH(int, length);
    LoggerRig rig;
    openFixture(rig, image);
    if (QTest::currentTestFailed())
        return;
    const QString saved = rig.folder.filePath(QStringLiteral("saved.ch4"));
    QVERIFY(rig.logger.saveCollection(saved));

    QByteArray want;
    QString error;
    QVERIFY2(readHexFile(fixturePath(expected), want, error), qPrintable(error));
    QCOMPARE(want.size(), length); // the hand-written file says what it is meant to
    const QByteArray written = readWholeFile(saved);
    const QString difference = firstByteDifference(written, want);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 saved: %2").arg(image, difference)));
}

void TestGoldenFiles::textFiles_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("set"); // from 1, as the grid numbers them
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected"); // ".txt": tab, ".csv": comma

    const QString french = QStringLiteral("fr_FR");
    const QString american = QStringLiteral("en_US");
    QTest::newRow("°C set over midnight, tab, French") << "memory-two-sets.hex" << 1 << french << "memory-two-sets.set1.txt";
    QTest::newRow("°C set over midnight, comma") << "memory-two-sets.hex" << 1 << american << "memory-two-sets.set1.csv";
    QTest::newRow("°F set, tab, French") << "memory-two-sets.hex" << 2 << french << "memory-two-sets.set2.txt";
    QTest::newRow("°F set, comma") << "memory-two-sets.hex" << 2 << american << "memory-two-sets.set2.csv";
    QTest::newRow("cut set, tab, French") << "memory-cut-set.hex" << 2 << french << "memory-cut-set.set2.txt";
    QTest::newRow("cut set, comma") << "memory-cut-set.hex" << 2 << american << "memory-cut-set.set2.csv";
    QTest::newRow("long image, tab, French") << "memory-short-copy.hex" << 1 << french << "memory-short-copy.set1.txt";
    QTest::newRow("long image, comma") << "memory-short-copy.hex" << 1 << american << "memory-short-copy.set1.csv";
}

void TestGoldenFiles::textFiles()
{
    QFETCH(QString, image);
    QFETCH(int, set);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    LoggerRig rig;
    openFixture(rig, image);
    if (QTest::currentTestFailed())
        return;
    QLocale::setDefault(QLocale(locale));

    // The set's four series, point-major, as the data logger window draws it.
    const SampleRange range = rig.store.sampleRange(set - 1);
    ChartModel chart;
    chart.setSeriesCount(4);
    chart.setPointCount(range.count / 4);
    chart.setXArray(rig.store.sampleTimes().data() + range.first, std::size_t(range.count));
    chart.setYArray(rig.store.sampleValues().data() + range.first, std::size_t(range.count));

    const QString path = rig.folder.filePath(QStringLiteral("set") + expected.right(4));
    const QChar separator = expected.endsWith(QLatin1String(".csv")) ? QChar(',') : QChar('\t');
    const TextSaveResult result = writeGraphText(chart, path, separator, {1, chart.pointCount()});
    QCOMPARE(result.status, TextSaveResult::Saved);

    bool found = false;
    const QByteArray want = readWholeFile(fixturePath(expected), &found);
    QVERIFY2(found, qPrintable(fixturePath(expected)));
    const QString difference = firstLineDifference(readWholeFile(path), want);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 against %2: %3").arg(image, expected, difference)));
}

// The grid's rows in French notation, cells joined by '|'.
void TestGoldenFiles::dataSetGrid_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("rows");

    // A °F set's offsets are tenths of a °F difference shown in °C: -10 is -0.6.
    QTest::newRow("two sets") << "memory-two-sets.hex"
                              << QStringList{"1|15/07/2009|23:59:10|00:30|3|C|K|0,5|-1,0|0,0|0,0",
                                             "2|02/01/2010|03:04:05|01:30|2|F|J|-0,6|0,0|0,0|0,0"};
    QTest::newRow("cut set") << "memory-cut-set.hex"
                             << QStringList{"1|28/02/2026|12:00:00|100:00|0|C|T|0,0|0,0|0,0|0,0",
                                            "2|29/02/2024|23:59:58|00:02|2|C|E|0,0|0,0|0,0|0,0"};
    QTest::newRow("long image") << "memory-short-copy.hex"
                                << QStringList{"1|14/03/2026|09:30:00|00:02|1|C|K|0,0|0,0|0,0|0,0"};
}

void TestGoldenFiles::dataSetGrid()
{
    QFETCH(QString, image);
    QFETCH(QStringList, rows);
    LoggerRig rig;
    openFixture(rig, image);
    if (QTest::currentTestFailed())
        return;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QStringList shown;
    for (const QStringList &row : dataSetGridRows(rig.store))
        shown << row.join('|');
    QCOMPARE(shown, rows);
}

QTEST_GUILESS_MAIN(TestGoldenFiles)
#include "test_goldenfiles.moc"
