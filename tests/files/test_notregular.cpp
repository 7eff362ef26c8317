// Every reader of a file refuses what is not a regular file before it opens it: a pipe would
// block the open (or the read) for ever, a folder has nothing to read, and a device such as
// /dev/zero never ends. One row per reader and kind of name.
#include "files/GraphFileOpen.h"
#include "files/TextTableReader.h"
#include "chart/ChartFile.h"
#include "graph/RecordingJournal.h"
#include "logger/CollectionFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace qx;

namespace {

enum class Kind { Pipe, Folder, Device };

// Refused, and said so, without blocking: true.
using Reader = std::function<bool(const QString &path)>;

struct Named {
    const char *name;
    const char *file; // the reader's kind of name
    Reader refuses;
};

const std::vector<Named> &readers()
{
    static const std::vector<Named> all = {
        {"chart template", "graph.ghf",
         [](const QString &p) {
             ChartModel chart;
             QString error;
             return !loadChartFile(chart, p, &error) && !error.isEmpty();
         }},
        {"graph open", "chart.ghf",
         [](const QString &p) {
             ChartModel chart;
             QString error;
             return !openGraphFile(p, chart, &error) && !error.isEmpty();
         }},
        {"tab open", "table.txt",
         [](const QString &p) {
             TextTableOpen open(p);
             return !open.open() && !open.error().isEmpty();
         }},
        {"comma open", "table.csv",
         [](const QString &p) {
             TextTableOpen open(p);
             return !open.open() && !open.error().isEmpty();
         }},
        {"collection", "sets.ch4",
         [](const QString &p) {
             MemoryImage image;
             return readCollectionFile(p, image) == CollectionRead::CannotOpen && image.isEmpty();
         }},
        {"journal", "recording.journal",
         [](const QString &p) {
             JournalContent content;
             QString error;
             return readJournal(p, content, &error) == JournalRead::NotAFile && !error.isEmpty();
         }},
        {"working copy", "DataSetsTemp.tmp",
         [](const QString &p) {
             const QString target = QFileInfo(p).dir().filePath("copy.ch4");
             QString error;
             return !copyWorkingCopy(p, target, &error) && !QFile::exists(target);
         }},
    };
    return all;
}

} // namespace

class TestNotRegular : public QObject {
    Q_OBJECT
private slots:
    void refusedBeforeOpening_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("kind");
        for (int r = 0; r < int(readers().size()); ++r) {
            const char *name = readers()[std::size_t(r)].name;
            QTest::addRow("%s, pipe", name) << r << int(Kind::Pipe);
            QTest::addRow("%s, folder", name) << r << int(Kind::Folder);
            QTest::addRow("%s, link to /dev/zero", name) << r << int(Kind::Device);
        }
    }
    void refusedBeforeOpening()
    {
        QFETCH(int, reader);
        QFETCH(int, kind);
        const Named &r = readers()[std::size_t(reader)];
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(r.file));
        switch (Kind(kind)) {
        case Kind::Pipe:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Kind::Folder:
            QVERIFY(QDir().mkpath(path));
            break;
        case Kind::Device:
            QVERIFY(QFile::link("/dev/zero", path));
            break;
        }
        QVERIFY(r.refuses(path));
    }
};

QTEST_GUILESS_MAIN(TestNotRegular)
#include "test_notregular.moc"
