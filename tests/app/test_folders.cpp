// SPDX-License-Identifier: GPL-3.0-or-later
// Where the chart template and the help page are read and the template saved: beside the
// program (a build or a portable copy), in the installed data folder, or the user's copy.
#include "core/Folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace qx;

namespace {

// What exists before the program looks: each letter one file.
//   u  the user's copy           <user>/graph.ghf
//   p  beside the program        <program>/template/graph.ghf
//   s  installed                 <shared>/template/graph.ghf
//   h  help beside the program   <program>/QX736HELP.htm
//   H  installed help            <shared>/QX736HELP.htm
// Only u, s and H make their folder. Expected paths name the folder: "user", "program" or "shared".
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestFolders : public QObject {
    Q_OBJECT
private slots:
    void templateAndHelp_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<bool>("programWritable");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("help");
        // A build or a copy of the program in a folder of the user's: everything beside it.
        QTest::newRow("build tree") << "ph" << true << "program" << "program" << "program";
        QTest::newRow("template deleted, nothing installed") << "" << true << "program" << "program" << "program";
        // Installed: read what the package ships, keep changes in the user's copy.
        QTest::newRow("installed") << "sH" << true << "shared" << "user" << "shared";
        QTest::newRow("installed, user's copy") << "usH" << true << "user" << "user" << "shared";
        QTest::newRow("installed, user's copy deleted") << "sH" << true << "shared" << "user" << "shared";
        QTest::newRow("installed template deleted") << "H" << true << "user" << "user" << "shared";
        // A template beside the program wins over the installed one and is saved in place.
        QTest::newRow("beside and installed") << "psh" << true << "program" << "program" << "program";
        QTest::newRow("user's copy wins") << "up" << true << "user" << "user" << "program";
        // A program folder that cannot be written (not testable as root, who writes anyway).
        QTest::newRow("read-only program folder") << "" << false << "user" << "user" << "program";
        QTest::newRow("read-only, template beside") << "p" << false << "program" << "user" << "program";
    }

    void templateAndHelp()
    {
        QFETCH(QString, present);
        QFETCH(bool, programWritable);
        QFETCH(QString, read);
        QFETCH(QString, save);
        QFETCH(QString, help);
        if (!programWritable && geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The data folder exists when something is installed.
        const QString dirs[] = {tmp.filePath("user"), tmp.filePath("bin"), tmp.filePath("share/qx736")};
        QVERIFY(QDir().mkpath(dirs[1]));
        Folders f;
        f.user = dirs[0];
        f.program = dirs[1];
        f.shared = dirs[2];
        if (present.contains('u'))
            touch(f.user + "/graph.ghf");
        if (present.contains('p'))
            touch(f.program + "/template/graph.ghf");
        if (present.contains('s'))
            touch(f.shared + "/template/graph.ghf");
        if (present.contains('h'))
            touch(f.program + "/QX736HELP.htm");
        if (present.contains('H'))
            touch(f.shared + "/QX736HELP.htm");
        if (!programWritable) {
            QFile::setPermissions(f.program, QFile::ReadOwner | QFile::ExeOwner);
            if (present.contains('p'))
                QFile::setPermissions(f.program + "/template/graph.ghf", QFile::ReadOwner);
        }
        const auto templateIn = [&](const QString &which) {
            return which == "user"      ? f.user + "/graph.ghf"
                   : which == "program" ? f.program + "/template/graph.ghf"
                                        : f.shared + "/template/graph.ghf";
        };
        QCOMPARE(f.chartTemplate(), templateIn(read));
        QCOMPARE(f.chartTemplateToSave(), templateIn(save));
        QCOMPARE(f.helpPage(), (help == "program" ? f.program : f.shared) + "/QX736HELP.htm");
        QFile::setPermissions(f.program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(f.program + "/template/graph.ghf", QFile::ReadOwner | QFile::WriteOwner);
    }

    void installedDataFolderIsFoundFromTheProgramsFolder()
    {
        Folders f;
        f.program = "/opt/qx/bin";
        QCOMPARE(f.sharedFolder(), QString("/opt/qx/share/qx736"));
        // The user's copy goes to the configuration folder (the tests' own home).
        QCOMPARE(f.userFolder(), QDir::homePath() + "/.config/QX736");
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "test_folders.moc"
