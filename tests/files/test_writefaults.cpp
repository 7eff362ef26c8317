// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the program writes, on a disk that fails: a write cut short, a disk found
// full at the first write, a disk that cannot keep the bytes, a rename refused, and (when
// the test may mount one) a real full file system. Each time the earlier file under the
// name stays byte for byte, nothing is left beside it, the user reads the system's reason,
// and what was not saved stays marked so, with its journal.
#include "core/SafeFile.h"
#include "files/FileCommands.h"
#include "graph/RealTimeController.h"
#include "graph/TfrmSetupRealTime.h"
#include "logger/DataLoggerController.h"
#include "logger/TfrmList.h"
#include "logger/TfrmOpenSave.h"
#include "support/GraphRig.h"
#include "ui/TfrmScope.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <optional>
#include <unistd.h>

using namespace qx;
using namespace qx::test;

namespace {

const QByteArray kOld = "the file as it was before the save\n";

// Only RealFull uses a real file system: a tmpfs mounted over the target folder and filled. The
// other four are injected through ScopedWriteFault during the save alone.
enum class Disk { ShortWrite, NoSpace, FailingSync, FailingRename, RealFull };

// The system's reasons as the program in French tells them: Qt's own French where it has
// the text (qt6-translations-l10n), the C library's words otherwise.
QString reasonOf(Disk disk)
{
    // ShortWrite, NoSpace and RealFull all take the default branch, so a write cut short is
    // expected to be reported with the same no-space reason as a genuinely full disk.
    switch (disk) {
    case Disk::FailingSync: return "Input/output error";
    case Disk::FailingRename: return "Autorisation refusée";
    default: return "Aucun espace disponible sur le disque";
    }
}

// A small file system of its own, filled to the last block.
class FullDisk {
public:
    // The folder is created first so it exists as a mount point. When mounting is impossible,
    // m_why keeps the reason and m_mounted stays false, which lets the test skip and keeps the
    // destructor from unmounting anything.
    explicit FullDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (::geteuid() != 0) {
            m_why = "mounting a file system needs root";
            return;
        }
        QProcess mount;
        // The size of 200k keeps the file system small enough for fill() to exhaust it quickly.
        mount.start("mount", {"-t", "tmpfs", "-o", "size=200k", "tmpfs", folder});
        if (!mount.waitForFinished() || mount.exitCode() != 0) {
            m_why = "mount -t tmpfs failed: " + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
    }
    // Unmounting discards everything the test wrote there, the filler and the target included.
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute("umount", {m_folder});
    }
    bool mounted() const { return m_mounted; }
    const QString &whyNot() const { return m_why; }
    // Takes every block left.
    void fill()
    {
        QFile filler(m_folder + "/filler");
        // Unbuffered sends each write straight to the file system, so the first refused write ends
        // the loop instead of being held in QFile's buffer.
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'x');
        // Whole 4096-byte blocks first. The loop stops at the first write that returns fewer bytes
        // or fails.
        while (filler.write(block) == block.size()) {
        }
        // The file system keeps a few bytes for names; a byte at a time takes the rest.
        while (filler.write("x", 1) == 1) {
        }
    }

private:
    QString m_folder;
    QString m_why;
    bool m_mounted = false;
};

struct Rig : GraphRig {
    Rig() : GraphRig(true) { h.advance(kPollIntervalDisconnectedMs); }
    void command(const char *name) { h.action(name)->trigger(); }
    void activate(QWidget *w) { h.main->mdiArea()->setActiveSubWindow(childFrame(w)); }
    // The setup dialog's answer is queued before btnRun is clicked, since the click opens it. The
    // clock then advances in connected poll steps until the recording stops, giving up after 60000
    // ms of simulated time.
    void record(int n)
    {
        h.dialogs.answerDialog([n](QDialog &d) {
            static_cast<TfrmSetupRealTime &>(d).countEdit()->setText(QString::number(n));
            return int(QDialog::Accepted);
        });
        h.find<QToolButton>("btnRun")->click();
        for (int t = 0; t < 60000 && h.program->realTime().recording().running(); t += kPollIntervalConnectedMs)
            h.advance(kPollIntervalConnectedMs);
    }
    // Accepts the next dialog as it comes. The text and table saves open one before writing.
    void answerAllRows()
    {
        h.dialogs.answerDialog([](QDialog &) { return int(QDialog::Accepted); });
    }
    // Returns a given dialog result, such as TfrmOpenSave::SingleSet, in place of Accepted.
    void answerChoice(int result)
    {
        h.dialogs.answerDialog([result](QDialog &) { return result; });
    }
    QStringList journals() const
    {
        // Lists the *.qxj files in the recovery folder, by name. The tests compare this list, or
        // its size, before and after a save.
        return QDir(h.recovery.path()).entryList({"*.qxj"}, QDir::Files);
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a deleted target never compares equal to
    // kOld.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folder first. The chart template's target sits in a template subfolder
    // that does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Needed so Disk can be a column type in QTest::addColumn and be read back with QFETCH.
Q_DECLARE_METATYPE(Disk)

class TestWriteFaults : public QObject {
    Q_OBJECT
private slots:
    // The expected messages and reasons are the French texts, so the program must run in a French
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // What each writer leaves and says when the disk fails under it.
    void everyWriterKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<Disk>("disk");
        const QStringList writers{"graph file", "tab text", "comma table", "collection", "picture", "chart template"};
        const std::pair<const char *, Disk> disks[] = {{"short write", Disk::ShortWrite},
                                                       {"no space", Disk::NoSpace},
                                                       {"failing sync", Disk::FailingSync},
                                                       {"failing rename", Disk::FailingRename},
                                                       {"full tmpfs", Disk::RealFull}};
        // Six writers times five disks gives 30 rows, each named like "picture, failing rename".
        for (const QString &w : writers)
            for (const auto &[name, disk] : disks)
                QTest::newRow(qPrintable(w + ", " + name)) << w << disk;
    }
    void everyWriterKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(Disk, disk);
        Rig rig;
        const QString folder = rig.folder.filePath("target");
        std::optional<FullDisk> full;
        if (disk == Disk::RealFull) {
            full.emplace(folder);
            if (!full->mounted())
                QSKIP(qPrintable(full->whyNot()));
        }
        // Creates the folder for the injected-fault rows. For RealFull, FullDisk has already
        // created it before mounting.
        QDir().mkpath(folder);
        QString target;
        std::function<void()> save;
        bool recording = false;
        bool collection = false;
        QString message = "Impossible d'écrire le fichier %1.\n%2";

        if (writer == "graph file" || writer == "tab text" || writer == "picture" || writer == "chart template") {
            rig.record(5);
            rig.activate(rig.realTime());
            // The chart template also needs a recorded graph, but is not a saved recording. The
            // unsaved-and-journal checks at the end therefore apply only to the graph file, tab
            // text and picture.
            recording = writer != "chart template";
        }
        if (writer == "graph file") {
            target = folder + "/run.ghf";
            // The save lambdas capture by reference and queue their dialog answers only when
            // called. This happens inside the fault scope, right before the command runs.
            save = [&] {
                rig.h.dialogs.answerFile(target);
                rig.command("Save1");
            };
        } else if (writer == "tab text") {
            target = folder + "/run.txt";
            save = [&] {
                rig.h.dialogs.answerFile(target);
                rig.answerAllRows();
                rig.command("Save1");
            };
        } else if (writer == "comma table") {
            // The input CSV lies outside the target folder, so it does not appear in the listing
            // compared afterwards.
            const QString in = rig.folder.filePath("in.csv");
            writeAll(in, "14/03/2026,09:30:02,22.4,37.6,0.3,4.1\r\n14/03/2026,09:30:04,22.5,38.3,0.3,4.1\r\n");
            rig.answerChoice(TfrmOpenSave::SingleSet);
            rig.h.dialogs.answerFile(in);
            rig.command("Open1");
            // Opening the CSV is expected to add a TfrmList as the last MDI subwindow. That window
            // must be active for Save1 to save it as a table.
            auto *list = qobject_cast<TfrmList *>(rig.h.main->mdiArea()->subWindowList().last()->widget());
            QVERIFY(list);
            rig.activate(list);
            target = folder + "/table.csv";
            save = [&] {
                rig.h.dialogs.answerFile(target);
                rig.answerAllRows();
                rig.command("Save1");
            };
        } else if (writer == "collection") {
            rig.h.find<QToolButton>("btnDataLogger")->click();
            rig.activate(rig.h.program->dataLogger().window());
            collection = true;
            target = folder + "/sets.ch4";
            message = "Impossible d'enregistrer le fichier %1.\n%2";
            save = [&] {
                rig.answerChoice(TfrmOpenSave::Sets);
                rig.h.dialogs.answerFile(target);
                rig.command("Save1");
            };
        } else if (writer == "picture") {
            target = folder + "/graph.png";
            save = [&] {
                rig.h.dialogs.answerFile(target);
                rig.h.dialogs.answerFileType(0);
                rig.command("ExportPicture1");
            };
        } else if (writer == "chart template") {
            rig.h.setProgramFolder(folder);
            target = folder + "/template/graph.ghf";
            save = [&] {
                rig.h.dialogs.answer(Dialogs::Yes);
                rig.realTime()->offerAsTemplate();
            };
        }
        // The old file is written before the listing is taken, so the target is part of the
        // expected contents.
        writeAll(target, kOld);
        if (writer == "chart template")
            QCOMPARE(rig.h.program->folders().chartTemplateToSave(), target);
        const int messagesBefore = int(rig.h.dialogs.messages().size());
        const QStringList journalsBefore = rig.journals();
        if (recording)
            QCOMPARE(journalsBefore.size(), 1);
        // Hidden entries are included so that a leftover dot-named temporary file beside the
        // target would make the comparison fail.
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // The disk is filled only after kOld is in place and the listing is taken, so the old file
        // fits but nothing of the new one can be written.
        if (full)
            full->fill();
        {
            // The inner block ends the fault before the checks, so readAll and the listing run on
            // a working disk.
            std::optional<ScopedWriteFault> fault;
            switch (disk) {
            case Disk::ShortWrite: fault.emplace(WriteFault{WriteFault::ShortWrite, 1, {}}); break;
            case Disk::NoSpace: fault.emplace(WriteFault{WriteFault::NoSpace, 1, {}}); break;
            case Disk::FailingSync: fault.emplace(WriteFault{WriteFault::FailingSync, 1, {}}); break;
            case Disk::FailingRename: fault.emplace(WriteFault{WriteFault::FailingRename, 1, {}}); break;
            case Disk::RealFull: break;
            }
            save();
        }

        QCOMPARE(readAll(target), kOld);
        if (full)
            left << "filler";
        left.sort();
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), left);
        // Only messages shown during this save count, and exactly one is expected: the message
        // with the target's native path and the disk's reason.
        const QStringList messages = rig.h.dialogs.messages().mid(messagesBefore);
        QCOMPARE(messages, QStringList{message.arg(QDir::toNativeSeparators(target), reasonOf(disk))});
        if (recording) {
            QVERIFY(rig.h.program->realTime().recording().unsaved());
            // The journal names must be unchanged, so a failed save neither drops the journal nor
            // starts another one.
            QCOMPARE(rig.journals(), journalsBefore);
        }
        if (collection)
            QVERIFY(rig.h.program->dataLogger().logger().unsavedDataSets());
    }

    // A text save of part of a recording keeps the journal: after a crash the samples left
    // out come back. The whole recording saved lets it go.
    void rangeSaveKeepsTheJournal_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("kept");
        // Ten samples are recorded. Any range short of 1 to 10 must keep the journal, and a "to"
        // past the end (2000) covers everything, just like 1 to 10.
        QTest::newRow("samples 1 to 2 of 10") << "1" << "2" << true;
        QTest::newRow("samples 3 to 10 of 10") << "3" << "10" << true;
        QTest::newRow("every sample") << "1" << "10" << false;
        QTest::newRow("past the last sample") << "1" << "2000" << false;
    }
    void rangeSaveKeepsTheJournal()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, kept);
        Rig rig;
        rig.record(10);
        rig.activate(rig.realTime());
        QCOMPARE(rig.journals().size(), 1);
        const QString file = rig.folder.filePath("part.txt");
        rig.h.dialogs.answerFile(file);
        // The scope dialog gets radNo checked and the two range fields filled before being
        // accepted. The file name was queued just before.
        rig.h.dialogs.answerDialog([=](QDialog &d) {
            auto &scope = static_cast<TfrmScope &>(d);
            scope.radNo()->setChecked(true);
            scope.edtSelFrom()->setText(from);
            scope.edtSelTo()->setText(to);
            return int(QDialog::Accepted);
        });
        rig.command("Save1");
        QVERIFY(QFile::exists(file));
        QCOMPARE(rig.journals().size(), kept ? 1 : 0);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in turn, each row of a
// _data slot as a separate case.
QTEST_MAIN(TestWriteFaults)
#include "test_writefaults.moc"
