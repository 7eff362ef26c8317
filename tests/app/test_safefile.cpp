// SPDX-License-Identifier: GPL-3.0-or-later
// The one way files are written: whole or not at all, and when not, the reason in words.
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes that differ from one place to the next, so a piece written twice or left out shows.
QByteArray counting(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    // Written in pieces of every size around the disk writes' own, then read back.
    void wholeFileInPieces_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece");
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("one byte") << 1 << 1;
        QTest::newRow("small pieces past several buffers") << 300000 << 1000;
        QTest::newRow("one piece larger than a buffer") << 200000 << 200000;
        QTest::newRow("pieces just under a buffer") << 200000 << 65535;
    }
    void wholeFileInPieces()
    {
        QFETCH(int, size);
        QFETCH(int, piece);
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        QVERIFY(QFile(path).open(QIODevice::WriteOnly)); // an earlier, empty file
        const QByteArray bytes = counting(size);
        SafeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int at = 0; at < size; at += piece)
            QCOMPARE(file.write(bytes.mid(at, piece)), qint64(std::min(piece, size - at)));
        QVERIFY2(file.commit(), qPrintable(file.reason()));
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.bin"});
    }

    // Each way the disk fails, at the first write or a later one of a file that takes
    // several: the earlier file stays, nothing is left beside it, and the reason is told.
    void failedWriteKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("reason");
        QTest::newRow("short first write, small file") << "short:1" << 100 << "No space left on device";
        QTest::newRow("short third write") << "short:3" << 300000 << "No space left on device";
        QTest::newRow("full at the first write (the last flush)") << "nospace:1" << 100 << "No space left on device";
        QTest::newRow("full at the second write") << "nospace:2" << 300000 << "No space left on device";
        QTest::newRow("full at the fifth and last write") << "nospace:5" << 300000 << "No space left on device";
        QTest::newRow("the disk cannot keep it") << "sync" << 100 << "Input/output error";
        QTest::newRow("rename refused") << "rename" << 300000 << "Permission denied";
    }
    void failedWriteKeepsTheEarlierFile()
    {
        QFETCH(QString, fault);
        QFETCH(int, size);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.txt");
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        const WriteFault parsed = writeFaultFromText(fault);
        QVERIFY(parsed.kind != WriteFault::None);
        const ScopedWriteFault scoped(parsed);
        SafeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = counting(size);
        for (int at = 0; at < size; at += 1000) // gathered into several disk writes
            file.write(bytes.mid(at, 1000));
        QVERIFY(!file.commit());
        QCOMPARE(file.reason(), reason);
        QCOMPARE(file.message(), QString("Impossible d'écrire le fichier %1.\n%2").arg(path, reason));
        QCOMPARE(readAll(path), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
    }

    // A fault for one name leaves the others alone.
    void faultOfOneName()
    {
        QTemporaryDir dir;
        const ScopedWriteFault scoped(writeFaultFromText("nospace:1:b.txt"));
        QString error;
        QVERIFY(saveWholeFile(dir.filePath("a.txt"), "a", &error));
        QVERIFY(!saveWholeFile(dir.filePath("b.txt"), "b", &error));
        QCOMPARE(error, QString("Impossible d'écrire le fichier %1.\nNo space left on device").arg(dir.filePath("b.txt")));
        QCOMPARE(int(writeFaultFromText("nospace:0").kind), int(WriteFault::None));
        QCOMPARE(int(writeFaultFromText("flood").kind), int(WriteFault::None));
    }

    // Where the file cannot even be begun, the reason is still the system's.
    void cannotCreate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "no folder/f.txt" << "No such file or directory";
    }
    void cannotCreate()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        SafeFile file(path);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QCOMPARE(file.reason(), reason);
        QCOMPARE(file.message(), QString("Impossible de créer le fichier %1.\n%2").arg(path, reason));
        QVERIFY(!file.commit());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    }

    // A file given up on (the user cancelled) leaves nothing and the earlier file as it was.
    void cancelLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.txt");
        {
            SafeFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(counting(100000));
            file.cancel();
        }
        {
            SafeFile dropped(path); // goes without a commit
            QVERIFY(dropped.open(QIODevice::WriteOnly));
            dropped.write("x");
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    }
};

QTEST_MAIN(TestSafeFile)
#include "test_safefile.moc"
