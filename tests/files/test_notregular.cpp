// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader of a file refuses what is not a regular file before it opens it: a pipe would
// block the open (or the read) for ever, a folder has nothing to read, and a device such as
// /dev/zero never ends. One row per reader and kind of name; a reader that explains says which
// name it refused, in the same sentence as every other.
#include "chart/ChartFile.h"
#include "files/TextTableReader.h"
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

// Refused, and said so in `said`, without blocking: true.
using Reader = std::function<bool(const QString &path, QString &said)>;

struct Named {
    const char *name;
    const char *file; // the reader's kind of name
    Reader refuses;
    const char *sentence = nullptr; // what it says, %1 the name; null: not checked
};

const char *const kNotRegular = "Le fichier %1 n'est pas un fichier ordinaire.";

const std::vector<Named> &readers()
{
    static const std::vector<Named> all = {
        {"graph file and chart template", "chart.ghf",
         [](const QString &p, QString &said) {
             ChartModel chart;
             return !loadChartFile(chart, p, &said) && !said.isEmpty();
         },
         kNotRegular},
        {"tab open", "table.txt",
         [](const QString &p, QString &said) {
             TextTableOpen open(p);
             said = open.open() ? QString() : open.error();
             return !said.isEmpty();
         },
         kNotRegular},
        {"comma open", "table.csv",
         [](const QString &p, QString &said) {
             TextTableOpen open(p);
             said = open.open() ? QString() : open.error();
             return !said.isEmpty();
         },
         kNotRegular},
        {"collection", "sets.ch4",
         [](const QString &p, QString &) {
             MemoryImage image;
             return readCollectionFile(p, image) == CollectionRead::CannotOpen && image.isEmpty();
         }},
        {"journal", "recording.journal",
         [](const QString &p, QString &said) {
             JournalContent content;
             return readJournal(p, content, &said) == JournalRead::NotAFile && !said.isEmpty();
         }},
        {"working copy", "DataSetsTemp.tmp",
         [](const QString &p, QString &said) {
             const QString target = QFileInfo(p).dir().filePath("copy.ch4");
             return !copyWorkingCopy(p, target, &said) && !QFile::exists(target);
         },
         "%1 n'est pas un fichier ordinaire."},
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
        QString said;
        QVERIFY(r.refuses(path, said));
        if (r.sentence)
            QCOMPARE(said, QString::fromUtf8(r.sentence).arg(path));
    }
};

QTEST_GUILESS_MAIN(TestNotRegular)
#include "test_notregular.moc"
