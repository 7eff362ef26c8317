// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help and --version answered where no display can be had,
// usage errors, and files named on it opened as the open command opens them.
#include "app/CommandLine.h"
#include "graph/TfrmGraph.h"
#include "logger/DataLoggerController.h"
#include "logger/TfrmList.h"
#include "support/HexFixture.h"
#include "support/MainHarness.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>

using namespace qx;
using namespace qx::test;

namespace {

// exitCode stays -1, with out and err empty, when the program timed out; a crash also gives -1.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program as a user starts it; `display` false: an X display that cannot be reached.
Run program(const QStringList &arguments, bool display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this, Qt could pick a Wayland session and reach a display after all.
    env.remove("WAYLAND_DISPLAY");
    if (display) {
        // The offscreen platform needs no display, so these runs get as far as parsing arguments.
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        // xcb is told to use display :987, which the test expects to be unreachable, so any
        // attempt to open the GUI fails.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", ":987");
    }
    QProcess p;
    p.setProcessEnvironment(env);
    // QX736_PROGRAM must expand to the path of the built program.
    p.start(QStringLiteral(QX736_PROGRAM), arguments);
    Run r;
    // After 60 s the process is killed and reaped, and a Run with exit code -1 comes back.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Standard output must begin with this whole text.
const QByteArray kVersion = "qx736 3.3.0.0\n"
                            "Copyright (C) 2026 the QX736 developers\n"
                            "License GPL-3.0-or-later: GNU GPL version 3 or later "
                            "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";

// A failed QVERIFY here returns only from this helper, but the failure is still recorded against
// the running test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The QFile destructor closes the file at the end of scope, so the bytes are on disk before
    // the caller uses the path.
    f.write(bytes);
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("start"); // of standard output
        QTest::newRow("--version") << QStringList{"--version"} << kVersion;
        // -v still answers with the version when it comes among other options and a file.
        QTest::newRow("-v with others") << QStringList{"--simulate", "-v", "x.ghf"} << kVersion;
        QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: qx736 [options] [FILE...]\n");
        QTest::newRow("-h") << QStringList{"-h"} << QByteArray("Usage: qx736 [options] [FILE...]\n");
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, start);
        const Run r = program(arguments, false);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(start), r.out.constData());
        QCOMPARE(r.err, QByteArray());
        // Besides its first line, the usage text must list the --device option worded exactly as
        // here.
        if (start.startsWith("Usage"))
            QVERIFY(r.out.contains("  --device D         the meter with this serial number, or at this device node\n"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::newRow("unknown option") << QStringList{"--fast"} << QByteArray("qx736: Unknown option 'fast'.");
        QTest::newRow("language without value") << QStringList{"--language"}
                                                << QByteArray("qx736: --language needs a value: fr, en or de");
        QTest::newRow("device without value") << QStringList{"--device"}
                                              << QByteArray("qx736: --device needs a serial number or a device node");
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        // Usage errors run with a working display and must end with exit code 2.
        const Run r = program(arguments, true);
        QCOMPARE(r.exitCode, 2);
        // Qt may warn about the environment first; the program's own message comes before its usage.
        QByteArray message;
        // Only the first line starting with "qx736: " counts, so warnings Qt prints before it are
        // skipped.
        for (const QByteArray &line : r.err.split('\n'))
            if (message.isEmpty() && line.startsWith("qx736: "))
                message = line;
        QTEST(message, "firstLine");
        QVERIFY(r.err.contains("Usage: qx736 [options] [FILE...]\n"));
        QCOMPARE(r.out, QByteArray());
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("files");
        // Index 0 is the program name, which parse must skip; files stay in their order even when
        // options sit between them.
        QTest::newRow("files among options") << QStringList{"qx736", "a.ghf", "--simulate", "b.ch4"} << ""
                                             << QStringList{"a.ghf", "b.ch4"};
        QTest::newRow("serial") << QStringList{"qx736", "--device", "QX7360002"} << "QX7360002" << QStringList{};
        QTest::newRow("node=") << QStringList{"qx736", "--device=/dev/hidraw3", "t.txt"} << "/dev/hidraw3"
                               << QStringList{"t.txt"};
        // After --, an argument that looks like an option is taken as a file.
        QTest::newRow("after --") << QStringList{"qx736", "--", "--odd.csv"} << "" << QStringList{"--odd.csv"};
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        const CommandLine c = CommandLine::parse(arguments);
        QVERIFY2(c.ok, qPrintable(c.error));
        QTEST(c.device, "device");
        QTEST(c.files, "files");
    }

    // Each kind into its window, a bad graph file with the open command's own message, and
    // a name no window takes handed back.
    void filesOpenAsTheOpenCommandWould()
    {
        MainHarness h;
        h.showAndConnect();
        QTemporaryDir folder;
        const QString graph = folder.filePath("run.ghf");
        ChartModel chart = defaultChartTemplate();
        QVERIFY(storeChartFile(chart, graph, nullptr));
        const QString tab = folder.filePath("t.txt");
        // A tab-separated line with CRLF.
        writeFile(tab, "14/03/2026\t09:30:00\t21.5\t22.0\t23.0\t24.0\r\n");
        const QString comma = folder.filePath("t.csv");
        // A comma-separated line holding an OL reading and a negative value.
        writeFile(comma, "14/03/2026,09:30:00,21.5,22.0,OL,-3.5\r\n");
        QByteArray image;
        QString error;
        // The fixture is decoded into a binary memory image with two data sets and saved under a
        // .CH4 name.
        QVERIFY2(readHexFile(fixturePath("memory-two-sets.hex"), image, error), qPrintable(error));
        const QString collection = folder.filePath("mem.CH4");
        writeFile(collection, image);
        const QString bad = folder.filePath("bad.ghf");
        // Two bytes are too short for a graph file, so opening it fails with the read-past-end
        // message naming the path.
        writeFile(bad, "xy");
        const QString other = folder.filePath("notes.pdf");
        // No window takes a .pdf, so openFiles hands this one name back.
        writeFile(other, "%PDF");

        // Windows that existed before are counted and skipped below.
        const int before = int(h.main->mdiArea()->subWindowList().size());
        const QStringList refused = h.program->openFiles({graph, tab, comma, collection, bad, other});
        QCOMPARE(refused, QStringList{other});
        // Only the bad graph file raises a message; the refused name is just returned.
        QCOMPARE(h.dialogs.messages(), QStringList{"Lecture au-delà de la fin du fichier " + bad + "."});

        QStringList opened;
        const QList<QMdiSubWindow *> windows = h.main->mdiArea()->subWindowList();
        for (qsizetype i = before; i < windows.size(); ++i) {
            QWidget *w = windows[i]->widget();
            opened << QString::fromLatin1(w->metaObject()->className());
        }
        // Four new windows, in the order the files were given; the bad file and the refused name
        // add none.
        QCOMPARE(opened, (QStringList{"qx::TfrmGraph", "qx::TfrmList", "qx::TfrmList", "qx::TfrmGraph"}));
        // Opening the collection also brings up the data logger's window and loads its two sets.
        QVERIFY(h.program->dataLogger().window());
        QCOMPARE(h.program->dataSets().count(), 2);
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
