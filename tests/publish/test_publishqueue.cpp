// SPDX-License-Identifier: GPL-3.0-or-later
// The queue of samples waiting for the broker: what it keeps on disk, the order it hands
// them out in whatever order the broker acknowledges, its bound, what it makes of files a
// crash or a fault left, and folders it cannot use.
#include "publish/PublishQueue.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace qx;

namespace {

const QString kFirstSegment = "segment-00000000000000000001.qxq";

QByteArray message(quint64 n) { return "message " + QByteArray::number(n); }

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool pushRange(PublishQueue &queue, quint64 from, quint64 to, int size = 0)
{
    for (quint64 n = from; n <= to; ++n) {
        QByteArray p = message(n);
        if (size > p.size())
            p.append(QByteArray(size - p.size(), '.'));
        if (!queue.push(n, p))
            return false;
    }
    return true;
}

// What next() hands out from the start, with a check of each payload.
QList<quint64> walk(PublishQueue &queue)
{
    QList<quint64> out;
    QueuedMessage m;
    for (quint64 after = 0; queue.next(after, m); after = m.sequence) {
        if (!m.payload.startsWith(message(m.sequence) + (m.payload.size() > message(m.sequence).size() ? "." : "")))
            return {};
        out << m.sequence;
    }
    return out;
}

QStringList segmentsIn(const QString &folder)
{
    return QDir(folder).entryList({"segment-*"}, QDir::Files, QDir::Name);
}

} // namespace

class TestPublishQueue : public QObject {
    Q_OBJECT
private slots:
    // The bytes on disk: a segment of checked records, a log of what the broker has.
    void layout()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("meter/queue");
        {
            PublishQueue q;
            QVERIFY2(q.open(folder, 10), qPrintable(q.error()));
            QCOMPARE(q.warning(), QString());
            QVERIFY(q.push(1, "hi"));
            QVERIFY(q.push(2, ""));
            q.acknowledge(1);
            q.close();
        }
        QCOMPARE(segmentsIn(folder), QStringList{kFirstSegment});
        QCOMPARE(readBytes(folder + "/" + kFirstSegment),
                 QByteArray("QX736PBQ\x01\x00\x00\x00"
                            "\x02\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00hi\x07\xee\x5d\x46"
                            "\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x12\xc1\xf0\x39",
                            12 + 18 + 16));
        QCOMPARE(readBytes(folder + "/acknowledged.qxa"),
                 QByteArray("QX736ACK\x01\x00\x00\x00"
                            "\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\xcb\x4b\x11\x20",
                            12 + 20));
    }

    // Acknowledgements in any order: the contiguous ones end the pending messages, those
    // ahead are not handed out again, and numbers the queue never held change nothing.
    void acknowledgements_data()
    {
        QTest::addColumn<QList<quint64>>("pushed");
        QTest::addColumn<QList<quint64>>("acks");
        QTest::addColumn<quint64>("through");
        QTest::addColumn<QList<quint64>>("left");
        QTest::newRow("in order") << QList<quint64>{1, 2, 3, 4} << QList<quint64>{1, 2} << quint64(2)
                                  << QList<quint64>{3, 4};
        QTest::newRow("ahead of the oldest") << QList<quint64>{1, 2, 3, 4, 5, 6} << QList<quint64>{2, 3, 5}
                                             << quint64(0) << QList<quint64>{1, 4, 6};
        QTest::newRow("the gap filled last") << QList<quint64>{1, 2, 3, 4, 5, 6} << QList<quint64>{2, 3, 5, 1}
                                             << quint64(3) << QList<quint64>{4, 6};
        QTest::newRow("reversed") << QList<quint64>{1, 2, 3, 4} << QList<quint64>{4, 3, 2, 1} << quint64(4)
                                  << QList<quint64>{};
        QTest::newRow("twice, old and unknown") << QList<quint64>{1, 2, 3} << QList<quint64>{1, 1, 3, 3, 0, 9}
                                                << quint64(1) << QList<quint64>{2};
        QTest::newRow("numbers with gaps") << QList<quint64>{10, 20, 30, 40} << QList<quint64>{20, 10, 35, 30}
                                           << quint64(39) << QList<quint64>{40};
    }
    void acknowledgements()
    {
        QFETCH(QList<quint64>, pushed);
        QFETCH(QList<quint64>, acks);
        QFETCH(quint64, through);
        QFETCH(QList<quint64>, left);
        QTemporaryDir dir;
        PublishQueue q;
        QVERIFY(q.open(dir.path(), 100));
        for (quint64 n : pushed)
            QVERIFY(q.push(n, message(n)));
        QCOMPARE(walk(q), pushed);
        for (quint64 a : acks)
            q.acknowledge(a);
        QCOMPARE(q.acknowledgedThrough(), through);
        QCOMPARE(q.pending(), qint64(left.size()));
        QCOMPARE(walk(q), left);
        // The same after a restart.
        q.close();
        QVERIFY(q.open(dir.path(), 100));
        QCOMPARE(q.warning(), QString());
        QCOMPARE(q.lastSequence(), pushed.last());
        QCOMPARE(q.pending(), qint64(left.size()));
        QCOMPARE(walk(q), left);
    }

    // next() goes on from where it was and from any number asked.
    void nextFromAnyPoint()
    {
        QTemporaryDir dir;
        PublishQueue q;
        QVERIFY(q.open(dir.path(), 100));
        QVERIFY(pushRange(q, 1, 5));
        QueuedMessage m;
        QVERIFY(q.next(3, m));
        QCOMPARE(m.sequence, quint64(4));
        QCOMPARE(m.payload, QByteArray("message 4"));
        QVERIFY(q.next(0, m)); // back to the oldest, as after a reconnection
        QCOMPARE(m.sequence, quint64(1));
        QVERIFY(!q.next(5, m));
        QVERIFY(q.push(6, message(6)));
        QVERIFY(q.next(5, m));
        QCOMPARE(m.sequence, quint64(6));
        QVERIFY(!q.push(6, "again"));
        QVERIFY(q.error().contains("not above the last one queued (6)"));
        QVERIFY(!q.push(7, QByteArray(64 * 1024 + 1, 'x')));
        QVERIFY(q.push(7, QByteArray(64 * 1024, 'x'))); // the queue stays usable
        QCOMPARE(q.pending(), qint64(7));
    }

    // Across segments and restarts: the numbering goes on, what the broker has is kept,
    // a segment goes once all of it was acknowledged, and the log of acknowledgements
    // stays small.
    void restartsAndReclaimedSpace()
    {
        QTemporaryDir dir;
        {
            PublishQueue q;
            QVERIFY(q.open(dir.path(), 1000));
            // 17 messages of 60 000 bytes fill a segment of 1 MiB.
            QVERIFY(pushRange(q, 1, 40, 60000));
            QCOMPARE(segmentsIn(dir.path()).size(), 3);
            for (quint64 a = 1; a <= 18; ++a)
                q.acknowledge(a);
            q.acknowledge(25);
            QCOMPARE(segmentsIn(dir.path()),
                     (QStringList{"segment-00000000000000000018.qxq", "segment-00000000000000000035.qxq"}));
        }
        PublishQueue q;
        QVERIFY(q.open(dir.path(), 1000));
        QCOMPARE(q.warning(), QString());
        QCOMPARE(q.lastSequence(), quint64(40));
        QCOMPARE(q.acknowledgedThrough(), quint64(18));
        QCOMPARE(q.pending(), qint64(21));
        QList<quint64> left;
        for (quint64 n = 19; n <= 40; ++n)
            if (n != 25)
                left << n;
        QCOMPARE(walk(q), left);
        for (quint64 a = 19; a <= 40; ++a)
            q.acknowledge(a);
        QCOMPARE(q.pending(), qint64(0));
        q.close();
        // All acknowledged: the newest segment stays as the record of the numbering.
        QVERIFY(q.open(dir.path(), 1000));
        QCOMPARE(q.lastSequence(), quint64(40));
        QCOMPARE(q.pending(), qint64(0));
        QCOMPARE(segmentsIn(dir.path()), QStringList{"segment-00000000000000000035.qxq"});
        QVERIFY(!q.push(40, "x"));
        QVERIFY(q.push(41, message(41)));
        QCOMPARE(walk(q), QList<quint64>{41});
        // Thousands of acknowledgements: the log is written anew well before it grows large.
        QVERIFY(pushRange(q, 42, 10041));
        for (quint64 a = 41; a <= 10041; ++a)
            q.acknowledge(a);
        QVERIFY(QFileInfo(dir.filePath("acknowledged.qxa")).size() <= 64 * 1024 + 20);
        q.close();
        QVERIFY(q.open(dir.path(), 1000));
        QCOMPARE(q.acknowledgedThrough(), quint64(10041));
        QCOMPARE(q.pending(), qint64(0));
    }

    // Past the bound the oldest pending go, one for one, and takeDropped() says which;
    // a smaller bound at the next open drops the same way.
    void boundDropsTheOldest()
    {
        QTemporaryDir dir;
        PublishQueue q;
        QVERIFY(q.open(dir.path(), 5));
        QCOMPARE(q.bound(), qint64(5));
        QVERIFY(pushRange(q, 1, 5));
        q.acknowledge(5); // ahead of the rest
        QCOMPARE(q.takeDropped().count, qint64(0));
        QVERIFY(pushRange(q, 6, 9));
        QCOMPARE(q.pending(), qint64(5));
        PublishQueue::Dropped d = q.takeDropped();
        QCOMPARE(d.first, quint64(1));
        QCOMPARE(d.last, quint64(3));
        QCOMPARE(d.count, qint64(3));
        QCOMPARE(q.takeDropped().count, qint64(0));
        QCOMPARE(q.acknowledgedThrough(), quint64(3));
        QCOMPARE(walk(q), (QList<quint64>{4, 6, 7, 8, 9}));
        q.close();
        QVERIFY(q.open(dir.path(), 2));
        QCOMPARE(q.pending(), qint64(2));
        d = q.takeDropped();
        QCOMPARE(d.first, quint64(4));
        QCOMPARE(d.last, quint64(7));
        QCOMPARE(d.count, qint64(3));
        QCOMPARE(walk(q), (QList<quint64>{8, 9}));
        q.close();
        QVERIFY(q.open(dir.path(), 2));
        QCOMPARE(q.takeDropped().count, qint64(0));
        QCOMPARE(walk(q), (QList<quint64>{8, 9}));
        QVERIFY(!q.open(dir.path(), 0));
        QVERIFY(q.error().contains("at least one message"));
    }

    // A broker that acknowledges only every other message for long: what is held ahead
    // stays bounded, and what it had to forget goes out once more.
    void acknowledgementsAheadAreBounded()
    {
        QTemporaryDir dir;
        PublishQueue q;
        QVERIFY(q.open(dir.path(), 5000));
        QVERIFY(pushRange(q, 1, 3000));
        for (quint64 a = 2; a <= 2400; a += 2)
            q.acknowledge(a);
        QCOMPARE(q.pending(), qint64(3000 - 1024));
        QList<quint64> left = walk(q);
        QCOMPARE(left.size(), 3000 - 1024);
        QCOMPARE(left.mid(0, 3), (QList<quint64>{1, 3, 5}));
        QCOMPARE(left[1024], quint64(2049)); // 2050 was forgotten
        QCOMPARE(left[1025], quint64(2050));
    }

    // What a crash or a faulty disk leaves: cut off at the first record that is not whole,
    // said in warning(), and the repair holds at the next open.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cutTo"); // -1: the size stays
        QTest::addColumn<int>("at");    // -1: no bytes written
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<quint64>>("left");
        QTest::addColumn<quint64>("last");
        QTest::addColumn<QString>("warning");
        // Three records of 25 bytes at 12, 37 and 62; the broker has the first.
        const QString seg = kFirstSegment, acks = "acknowledged.qxa";
        const QString cut = seg + ": cut %1 bytes after sequence %2 (a torn or damaged record)";
        QTest::newRow("whole") << seg << -1 << -1 << QByteArray() << QList<quint64>{2, 3} << quint64(3) << "";
        QTest::newRow("last record torn") << seg << 80 << -1 << QByteArray() << QList<quint64>{2} << quint64(2)
                                          << cut.arg(18).arg(2);
        QTest::newRow("last payload spoiled") << seg << -1 << 74 << QByteArray("M") << QList<quint64>{2} << quint64(2)
                                              << cut.arg(25).arg(2);
        QTest::newRow("middle record spoiled") << seg << -1 << 49 << QByteArray("M") << QList<quint64>{} << quint64(1)
                                               << cut.arg(50).arg(1);
        QTest::newRow("length past the file") << seg << -1 << 62 << QByteArray("\xff\xff\x00\x00", 4)
                                              << QList<quint64>{2} << quint64(2) << cut.arg(25).arg(2);
        QTest::newRow("length past the limit") << seg << -1 << 62 << QByteArray("\x00\x00\x00\x01", 4)
                                               << QList<quint64>{2} << quint64(2) << cut.arg(25).arg(2);
        QTest::newRow("number not rising")
            << seg << -1 << 62
            << QByteArray("\x09\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00message 3\x69\x7f\xea\x2c", 25)
            << QList<quint64>{2} << quint64(2) << cut.arg(25).arg(2);
        QTest::newRow("bytes after the last record") << seg << -1 << 87 << QByteArray("abc") << QList<quint64>{2, 3}
                                                     << quint64(3) << cut.arg(3).arg(3);
        QTest::newRow("header torn") << seg << 5 << -1 << QByteArray() << QList<quint64>{} << quint64(1)
                                     << seg + ": removed, its making was cut short";
        QTest::newRow("not a segment") << seg << -1 << 0 << QByteArray("NOTQUEUE") << QList<quint64>{} << quint64(1)
                                       << seg + ": not a queue segment, set aside as " + seg + ".damaged";
        QTest::newRow("acknowledgement torn") << acks << 25 << -1 << QByteArray() << QList<quint64>{1, 2, 3}
                                              << quint64(3) << acks + ": cut 13 bytes (a torn or damaged record)";
        QTest::newRow("acknowledgement spoiled") << acks << -1 << 20 << QByteArray("\x07") << QList<quint64>{1, 2, 3}
                                                 << quint64(3) << acks + ": cut 20 bytes (a torn or damaged record)";
        QTest::newRow("not a log") << acks << -1 << 0 << QByteArray("XXXXXXXX") << QList<quint64>{1, 2, 3}
                                   << quint64(3) << acks + ": not an acknowledgement log, written anew";
    }
    void damagedFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, cutTo);
        QFETCH(int, at);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<quint64>, left);
        QFETCH(quint64, last);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        {
            PublishQueue q;
            QVERIFY(q.open(dir.path(), 10));
            QVERIFY(pushRange(q, 1, 3));
            q.acknowledge(1);
        }
        {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (cutTo >= 0)
                QVERIFY(f.resize(cutTo));
            if (at >= 0)
                QVERIFY(f.seek(at) && f.write(bytes) == bytes.size());
        }
        PublishQueue q;
        QVERIFY2(q.open(dir.path(), 10), qPrintable(q.error()));
        QCOMPARE(q.warning(), warning);
        QCOMPARE(walk(q), left);
        QCOMPARE(q.pending(), qint64(left.size()));
        QCOMPARE(q.lastSequence(), last);
        q.close();
        QVERIFY(q.open(dir.path(), 10));
        QCOMPARE(q.warning(), QString());
        QCOMPARE(walk(q), left);
        QVERIFY(q.push(last + 1, message(last + 1)));
        QCOMPARE(walk(q), left << last + 1);
    }

    // A folder it cannot use: open() says so, and nothing is made.
    void unusableFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("error");
        QTest::newRow("under a read-only folder")
            << "locked/meter" << true << "cannot create the queue folder DIR/locked/meter: Permission denied";
        QTest::newRow("read-only queue folder") << "locked" << true
                                                << "cannot use the queue folder DIR/locked: Permission denied";
        QTest::newRow("a file in the way") << "file/meter" << false
                                           << "cannot create the queue folder DIR/file/meter: Not a directory";
        QTest::newRow("held by another queue") << "held" << false << "the queue DIR/held is in use by process ";
    }
    void unusableFolders()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Open to others, as the read-only folder is looked at as "nobody".
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther);
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        QVERIFY(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
        PublishQueue holder;
        QVERIFY(holder.open(dir.filePath("held"), 10));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        PublishQueue q;
        bool opened = false;
        {
            std::optional<test::ReadOnlyFolder> locked;
            if (readOnly)
                locked.emplace(dir.filePath("locked"));
            opened = q.open(dir.filePath(name), 10);
        }
        QVERIFY(!opened);
        QVERIFY2(q.error().startsWith(error.replace("DIR", dir.path())), qPrintable(q.error()));
        QVERIFY(!q.push(1, "x"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QDir(dir.filePath("locked")).isEmpty());
    }

    // A file system of its own that fills up (a small tmpfs in a mount namespace): the
    // refused message is not queued, the queue goes on once room comes back, and what it
    // holds reads back whole and in order.
    void fullDisk()
    {
        QTemporaryDir dir;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CHILD", QX_PUBLISHQUEUE_CHILD);
        env.insert("DIR", dir.path());
        p.setProcessEnvironment(env);
        p.start("unshare", {"-rm", "sh", "-c",
                            "mount -t tmpfs -o size=3m none \"$DIR\" && \"$CHILD\" full \"$DIR/queue\"; echo \"exit $?\" >&2"});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        if (!err.contains("exit "))
            QSKIP(qPrintable("no mount namespace for a small file system here (unshare -rm): " + QString::fromUtf8(err)));
        QVERIFY2(err.contains("exit 0\n"), err.constData());
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        // 3 MiB hold about 51 messages of 60 000 bytes, in segments of 17.
        const int queued = lines[0].mid(QStringLiteral("queued ").size()).toInt();
        QVERIFY2(queued >= 34 && queued <= 60, qPrintable(lines[0]));
        QCOMPARE(lines[1], QString("refused %1: cannot write %2/queue/segment-%3.qxq: No space left on device")
                               .arg(queued + 1)
                               .arg(dir.path())
                               .arg(queued / 17 * 17 + 1, 20, 10, QChar('0')));
        QCOMPARE(lines[2], QString("pending %1").arg(queued));
        QCOMPARE(lines[3], QString("after 20 acknowledged: queued"));
        QCOMPARE(lines[4], QString("reopened: warning \"\", %1 pending from 21 to %2, in order").arg(queued + 1 - 20).arg(queued + 1));
    }

    // A program killed outright while pushing: everything it had queued is there, in
    // order, and of what it had acknowledged at most the last comes back.
    void killedWhilePushing()
    {
        QTemporaryDir dir;
        QProcess child;
        child.start(QX_PUBLISHQUEUE_CHILD, {"push", dir.path()});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        quint64 printed = 0;
        // Well past the first segment of about 4 500 messages.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            out += child.readAllStandardOutput();
            const QList<QByteArray> lines = out.split('\n');
            printed = lines.size() >= 2 ? lines[lines.size() - 2].toULongLong() : 0;
            return printed >= 12000;
        }(), 60000);
        child.kill();
        QVERIFY(child.waitForFinished());
        out += child.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        printed = lines[lines.size() - 2].toULongLong();

        PublishQueue q;
        QVERIFY2(q.open(dir.path(), 10000000), qPrintable(q.error()));
        QVERIFY(q.lastSequence() >= printed && q.lastSequence() <= printed + 1);
        QVERIFY(q.acknowledgedThrough() >= printed - 100);
        QVERIFY(q.acknowledgedThrough() <= q.lastSequence() - 100);
        QCOMPARE(q.pending(), qint64(q.lastSequence() - q.acknowledgedThrough()));
        QueuedMessage m;
        quint64 expected = q.acknowledgedThrough() + 1;
        for (quint64 after = 0; q.next(after, m); after = m.sequence, ++expected) {
            QCOMPARE(m.sequence, expected);
            QVERIFY(m.payload.startsWith("sample " + QByteArray::number(expected) + " x"));
            QCOMPARE(m.payload.size(), 200);
        }
        QCOMPARE(expected, q.lastSequence() + 1);
    }
};

QTEST_GUILESS_MAIN(TestPublishQueue)
#include "test_publishqueue.moc"
