// SPDX-License-Identifier: GPL-3.0-or-later
// The frame window as a user meets it: menus, tool bar and status bar at start, the
// connection shown as it changes, the settings kept across runs, and closing.
#include "core/Settings.h"
#include "graph/RealTimeController.h"
#include "files/FileCommands.h"
#include "support/MainHarness.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

using namespace qx;
using namespace qx::test;

// The slots that need a window each build their own MainHarness, so no window, timer or dialog
// answer carries over from one test to the next. Only m_home is shared across the whole run.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

    // Flattens one menu into its item texts in order, with "-" for each separator, so a whole menu
    // can be checked with a single comparison. A submenu shows up only as its title text, for
    // example "Fichiers récents" in the File menu.
    static QStringList menuLayout(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QString("-") : a->text());
        return out;
    }

private slots:
    // Runs once, before any test. Every QSettings built later in this process reads and writes
    // under the temporary home, so it has to come before the first harness loads settings.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Both HOME and XDG_CONFIG_HOME are pointed inside m_home. Code that finds its folders
        // from the environment then stays out of the real home as well.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
        // setPath only affects QSettings objects created after this call. Objects that already
        // exist keep the path they had.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path() + "/settings");
    }

    // Menu titles and items are compared as QAction text, so the "&" accelerator markers are part
    // of the expected strings. Menus are found by object name, not by title.
    void menusAsAtStart()
    {
        MainHarness h;
        const QList<QAction *> top = h.main->menuBar()->actions();
        QStringList titles;
        for (QAction *a : top)
            titles << a->text();
        QCOMPARE(titles, QStringList({"&Fichier", "Temps réel", "&Enregistrement de données", "&Affichage",
                                      "&Fenêtre", "&Aide"}));
        QCOMPARE(menuLayout(h.find<QMenu>("File1")),
                 QStringList({"&Ouvrir", "&Enregistrer", "Exporter l'image…", "Exporter vers un classeur…", "Fichiers récents", "-", "&Imprimer",
                              "Aperçu avant impression", "&Paramètres imprimante", "-", "Q&uitter"}));
        QCOMPARE(menuLayout(h.find<QMenu>("RealTime1")), QStringList({"Lancer", "Stop", "-", "Alarmes…", "Publier vers MQTT…"}));
        QCOMPARE(menuLayout(h.find<QMenu>("DataLogger1")), QStringList({"&Charger", "&Réglages"}));
        QCOMPARE(menuLayout(h.find<QMenu>("View1")),
                 QStringList({"&Panneau de contrôle", "&Graph temps réel", "-", "Ajuster Y automatiquement", "Langue"}));
        QCOMPARE(menuLayout(h.find<QMenu>("Language1")), QStringList({"Français", "English", "Deutsch"}));
        QCOMPARE(menuLayout(h.find<QMenu>("Help1")), QStringList({"&Contenus", "-", "&A propos"}));
        // With no meter polled yet, Run and Stop start disabled. startUpAndConnection shows that
        // Run becomes enabled after the first successful poll.
        QVERIFY(!h.action("Run1")->isEnabled());
        QVERIFY(!h.action("Stop1")->isEnabled());
        QVERIFY(h.action("ControlPanel1")->isChecked());
        QVERIFY(h.action("RealTimeGraph1")->isChecked());
        QCOMPARE(h.main->windowTitle(), QString("QX736"));
        // The harness records the dialog instead of opening a real printer setup. The last
        // recorded entry must be of kind "printerSetup".
        h.action("PrinterSetup1")->trigger();
        QCOMPARE(h.dialogs.shown().back().kind, QString("printerSetup"));
    }

    // Each row gives a button's object name, its tooltip and its enabled state at start. The rows
    // are in the order the buttons must appear from left to right.
    void toolBarAsAtStart()
    {
        MainHarness h;
        struct Row { const char *name; const char *hint; bool enabled; };
        const Row rows[] = {
            {"SpeedButton1", "Ouvrir fichier", true},
            {"SpeedButton2", "Sauver dans un fichier", true},
            {"btnPrint", "Imprimer", true},
            {"btnDataLogger", "Enregsitreur", true},
            {"btnOutputToGraph", "Exporter données tableau sous format graphique", false},
            {"btnRun", "Commencer la représentation des données en temps réel", false},
            {"btnStop", "Arreter la représentation des données en temps réel", false},
            {"SpeedButton8", "Aide", true},
        };
        // The window is shown first because isVisible() and the buttons' x positions only mean
        // something once the tool bar is laid out.
        h.main->show();
        // Starting from -1 lets a first button at x 0 pass the strictly-greater check.
        int lastX = -1;
        for (const Row &r : rows) {
            auto *b = h.find<QToolButton>(r.name);
            QVERIFY2(b, r.name);
            QCOMPARE(b->toolTip(), QString(r.hint));
            // The help button is expected to exist but to be hidden. It is therefore left out of
            // both the enabled check and the order check.
            if (QString(r.name) == "SpeedButton8") {
                QVERIFY(!b->isVisible());
            } else {
                QVERIFY2(b->isEnabled() == r.enabled, r.name);
                QVERIFY(b->x() > lastX); // left to right
                lastX = b->x();
            }
        }
        // The tool bar's height is fixed at 36 pixels once the window is shown.
        QCOMPARE(h.find<QWidget>("ToolBar1")->height(), 36);
    }

    // Status field 1 carries the connection state, and field 0 must be empty once the meter is
    // connected. The test moves from no poll, to connected, to unplugged.
    void startUpAndConnection()
    {
        MainHarness h;
        h.main->show();
        QCOMPARE(h.main->statusText(1), QString("Connexion Off"));
        QVERIFY(!h.action("Setup1")->isVisible()); // hidden unless --service
        // The main timer has to run from the start. It drives the polls that advance() lets fire.
        QVERIFY(h.main->session().mainTimer().isActive());

        // One disconnected poll interval is enough for the first poll to find the simulated meter.
        // That enables Run and the data logger, while Stop stays disabled because nothing is
        // running yet.
        h.advance(kPollIntervalDisconnectedMs);
        QCOMPARE(h.main->statusText(1), QString("Connexion On"));
        QCOMPARE(h.main->statusText(0), QString());
        QVERIFY(h.find<QToolButton>("btnRun")->isEnabled());
        QVERIFY(h.action("Run1")->isEnabled());
        QVERIFY(!h.find<QToolButton>("btnStop")->isEnabled());
        QVERIFY(h.find<QToolButton>("btnDataLogger")->isEnabled());

        // After the simulated meter is unplugged, three connected poll intervals pass before the
        // checks. The poll then reports the loss, and Run, the logger button and LoadData1 are
        // disabled again.
        h.sim.setUnplugged(true);
        h.advance(3 * kPollIntervalConnectedMs);
        QCOMPARE(h.main->statusText(1), QString("Pas de connexionn"));
        QVERIFY(!h.find<QToolButton>("btnRun")->isEnabled());
        QVERIFY(!h.action("Run1")->isEnabled());
        QVERIFY(!h.find<QToolButton>("btnDataLogger")->isEnabled());
        QVERIFY(!h.action("LoadData1")->isEnabled());
    }

    void serviceOptionKeepsSetupItem()
    {
        // The service option stands for the --service switch mentioned in startUpAndConnection.
        // With it set, the Setup item stays visible.
        MainOptions o;
        o.service = true;
        MainHarness h(o);
        h.main->show();
        QVERIFY(h.action("Setup1")->isVisible());
    }

    // The program reads its settings at start and writes them back at a normal close.
    void settingsReadAtStartAndWrittenAtClose()
    {
        // With nothing stored, the defaults are a rate of 2 and an annotation colour of 0. The
        // session takes its rate from the settings it is given.
        MainHarness h;
        AppSettings &settings = h.program->context().settings;
        QCOMPARE(settings.realTimeRate, 2);
        QCOMPARE(settings.annoColor, 0);
        QCOMPARE(h.main->session().realTimeRate(), 2);
        h.main->show();
        // The rate is changed through the session, not through the settings struct, yet the stored
        // value must be 7. So the normal close writes the session's rate back as well as the
        // struct.
        h.main->session().setRealTimeRate(7);
        settings.annoColor = 0x0000FF;
        h.action("Exit1")->trigger(); // the normal close, settings written
        QVERIFY(!h.main->isVisible());
        QCOMPARE(h.settings.load().realTimeRate, 7);
        QCOMPARE(h.settings.load().annoColor, 0x0000FF);
    }

    // Settings no run can use are replaced by their defaults, and the user is told which,
    // once the window shows; a Run then records at the default interval.
    void unusableSettingsAreReplaced_data()
    {
        // Each row holds the stored rate, the stored colour and the notes expected in order, rate
        // first. Accepted rates run from 1 to 3659 and colours from 0 to 0xFFFFFF; anything
        // outside is replaced by 2 or 0.
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("color");
        QTest::addColumn<QStringList>("notes");
        const QString note = "Le réglage %1 = %2 n'est pas utilisable : la valeur par défaut %3 est prise.";
        QTest::newRow("interval 0") << 0 << 0 << QStringList{note.arg("RealTimeRate").arg(0).arg(2)};
        QTest::newRow("interval 100000") << 100000 << 0 << QStringList{note.arg("RealTimeRate").arg(100000).arg(2)};
        // 0x1000000 is one past 0xFFFFFF, so the colour is replaced by 0 as well as the rate by 2.
        // That gives two notes.
        QTest::newRow("interval -3, colour past white")
            << -3 << 0x1000000
            << QStringList{note.arg("RealTimeRate").arg(-3).arg(2), note.arg("AnnoColor").arg(0x1000000).arg(0)};
        // 3659 s is 60 × 60 + 59, the "60:59" of the row name. Both it and colour 0xFFFFFF are
        // kept, so there are no notes.
        QTest::newRow("the boxes' last interval, 60:59") << 3659 << 0xFFFFFF << QStringList{};
        QTest::newRow("one past it") << 3660 << 0 << QStringList{note.arg("RealTimeRate").arg(3660).arg(2)};
        QTest::newRow("one second") << 1 << 0 << QStringList{};
    }
    // The notes must not appear while the window is hidden, but must appear once showAndConnect
    // has shown it. After that, a kept value becomes the session rate, and a replaced one becomes
    // 2.
    void unusableSettingsAreReplaced()
    {
        QFETCH(int, rate);
        QFETCH(int, color);
        QFETCH(QStringList, notes);
        // Every harness argument except the settings keeps its default.
        MainHarness h({}, nullptr, {}, nullptr, AppSettings{rate, color});
        QVERIFY(h.dialogs.messages().isEmpty()); // nothing before the window shows
        h.showAndConnect();
        QCOMPARE(h.dialogs.messages(), notes);
        QCOMPARE(h.main->session().realTimeRate(), notes.isEmpty() ? rate : 2);
        // Queued before the click, so the dialog that Run raises is accepted. The recording must
        // then be running, whatever interval was kept or replaced.
        h.dialogs.answerDialog([](QDialog &) { return int(QDialog::Accepted); });
        h.find<QToolButton>("btnRun")->click();
        QVERIFY(h.program->realTime().recording().running());
    }

    // Settings that cannot be written say where and why instead of going silently.
    void unwritableSettingsSayWhy()
    {
        // A plain file named "config" sits where the settings folder would have to be created.
        // Saving therefore cannot make its QX736 folder underneath it.
        QTemporaryDir dir;
        const QString blocker = dir.filePath("config");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the settings' folder goes
        file.close();
        // The redirect lasts only for the one save. The path is set back before any check can end
        // the test early.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker);
        UserSettingsStore user;
        const QString said = user.save(AppSettings{7, 0});
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           config.isEmpty() ? QDir::homePath() + "/.config" : config);
        // The message must name the full file the store aims at. That is the redirected path, then
        // the QX736 folder, then QX736.conf.
        const QString where = blocker + "/QX736/QX736.conf";
        QVERIFY2(said.startsWith("Les réglages n'ont pas pu être enregistrés dans " + where + " : "), qPrintable(said));
        // section(" : ", 1) keeps everything after the first " : ". The reason must be present and
        // must be the system's own, not Qt's generic "Unknown error".
        const QString reason = said.section(" : ", 1);
        QVERIFY(!reason.isEmpty() && reason != "Unknown error");
    }

    // The user's store: defaults where nothing is kept or a value is unreadable.
    void userSettingsStore()
    {
        // The QX736 store is emptied first, so the first load sees nothing stored and returns the
        // defaults 2 and 0.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "QX736", "QX736").clear();
        UserSettingsStore user;
        QCOMPARE(user.load().realTimeRate, 2);
        QCOMPARE(user.load().annoColor, 0);
        user.save(AppSettings{7, 0x0000FF});
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "QX736", "QX736");
        QCOMPARE(store.value("RealTimeRate").toInt(), 7);
        QCOMPARE(store.value("AnnoColor").toInt(), 0x0000FF);
        // Only the rate is spoiled. The next load falls back to 2 for that key alone and keeps the
        // colour, because defaults are applied per value, not to the whole store.
        store.setValue("RealTimeRate", "not a number");
        // sync writes the spoiled value out before the store loads again.
        store.sync();
        QCOMPARE(user.load().realTimeRate, 2);
        QCOMPARE(user.load().annoColor, 0x0000FF);
        QCOMPARE(user.load().language, Language::French);
        // The language is stored as the code "de". Loading an unknown code such as "xx" gives
        // French, the default.
        user.save(AppSettings{2, 0, Language::German});
        QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, "QX736", "QX736").value("Language").toString(),
                 "de");
        QCOMPARE(user.load().language, Language::German);
        store.setValue("Language", "xx");
        store.sync();
        QCOMPARE(user.load().language, Language::French);
    }

    void dataFolderFallback()
    {
        // Given a documents folder, the data folder is its QX736 subfolder with a trailing slash,
        // and that folder is created.
        QTemporaryDir docs;
        QCOMPARE(determineDataFolder(docs.path()), docs.path() + "/QX736/");
        QVERIFY(QDir(docs.path() + "/QX736").exists());
        QTemporaryDir blocked;
        QFile f(blocked.path() + "/QX736");
        QVERIFY(f.open(QIODevice::WriteOnly)); // a file where the folder should be
        f.close();
        // When a file already has the name QX736, the folder itself is used, again with a trailing
        // slash. An empty documents path gives an empty result.
        QCOMPARE(determineDataFolder(blocked.path()), blocked.path() + "/");
        QCOMPARE(determineDataFolder(QString()), QString());
    }

    // A child window reaching beyond the work area can be scrolled to.
    void childBeyondTheEdgeCanBeScrolledTo()
    {
        MainHarness h;
        h.main->show();
        auto *child = new QWidget;
        // Moved to (width − 50, height − 20), the 300 × 200 child leaves only a 50 × 20 corner
        // inside the area. That forces both scroll bars to appear.
        child->resize(300, 200);
        QMdiSubWindow *sub = h.main->addChild(child);
        sub->show();
        sub->move(h.main->mdiArea()->width() - 50, h.main->mdiArea()->height() - 20);
        // Processing events lets the MDI area recompute its scroll range before the scroll bars
        // are checked.
        QApplication::processEvents();
        QVERIFY(h.main->mdiArea()->horizontalScrollBar()->isVisible());
        QVERIFY(h.main->mdiArea()->verticalScrollBar()->isVisible());
    }

    // New windows open inside the visible work area, a table wide enough for T1 to T4;
    // the real-time window made again from the menu takes the size it had at start.
    void newWindowsOpenInsideTheWorkArea()
    {
        // The window is fixed at 1000 × 700, so the area the new windows must fit into is the same
        // on every machine.
        MainHarness h;
        h.main->resize(1000, 700);
        h.main->show();
        QApplication::processEvents();
        QTemporaryDir folder;
        QFile csv(folder.filePath("t.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // One record in the program's own text form: date, time and four values, one of them "OL".
        // The line ends in CR LF.
        csv.write("14/03/2026,09:30:00,-121.5,1022.0,OL,-3.5\r\n");
        csv.close();
        for (int i = 0; i < 6; ++i) { // QMdiArea would cascade them out of sight
            // The same file is opened six times. Each new table window must lie wholly inside the
            // visible viewport, not in the scrolled part.
            QWidget *list = h.program->files().openSingleRecording(csv.fileName());
            QVERIFY(list);
            QApplication::processEvents();
            // What is seen of the work area (the front panel, taller, makes it scroll).
            const QRect area = h.main->mdiArea()->viewport()->rect();
            const QRect frame = childFrame(list)->geometry();
            QVERIFY2(area.contains(frame), qPrintable(QString("table %1 at %2,%3 %4x%5").arg(i).arg(frame.x()).arg(frame.y())
                                                          .arg(frame.width()).arg(frame.height())));
            // The table's header must be no wider than its viewport, so all columns show without
            // scrolling sideways.
            auto *grid = list->findChild<QTableView *>("Grid1");
            QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                     qPrintable(QString("%1 > %2").arg(grid->horizontalHeader()->length()).arg(grid->viewport()->width())));
        }

        // The real-time window's size is taken at start. It is compared after the window is closed
        // and made again from the menu.
        QMdiSubWindow *rt = childFrame(h.main->realTimeGraph());
        const QSize atStart = rt->size();
        // Queued before the close, so any question the close raises is answered No.
        h.dialogs.answer(Dialogs::No);
        rt->close();
        // Delivering deferred deletes here makes sure the closed window is really gone before the
        // menu action builds a new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.action("RealTimeGraph1")->trigger();
        QCOMPARE(childFrame(h.main->realTimeGraph())->size(), atStart);
        QVERIFY(h.main->mdiArea()->viewport()->rect().contains(childFrame(h.main->realTimeGraph())->geometry().topLeft()));
    }

    // "&A propos": the about box, modal, on top and centred on the screen, gone once closed.
    void aboutBox()
    {
        // The dialog callback runs in place of a modal run. It records the labels, shows the box,
        // checks that it stays on top with its OK button visible, measures how far it sits from
        // the screen centre, then closes it with OK.
        MainHarness h;
        h.main->show();
        QStringList seen;
        bool onTop = false;
        QPoint offCentre(-1, -1);
        // QPointer becomes null once the dialog is deleted. The final check therefore proves the
        // box is destroyed after closing, not just hidden.
        QPointer<QDialog> about;
        h.dialogs.answerDialog([&](QDialog &d) {
            about = &d;
            for (const char *name : {"lblTitle", "lblVersion"})
                seen << d.findChild<QLabel *>(name)->text();
            d.show();
            QApplication::processEvents();
            onTop = d.windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                    && d.findChild<QPushButton *>("btnOK")->isVisible();
            offCentre = d.frameGeometry().center() - d.screen()->geometry().center();
            d.findChild<QPushButton *>("btnOK")->click();
            return d.result();
        });
        h.action("About1")->trigger();
        QCOMPARE(seen, QStringList({"Logiciel thermomètre 4 voies", "Version: 3.3.0.0"}));
        QCOMPARE(h.dialogs.shown().back().kind, QString("dialog")); // run modally, through the dialogs
        QVERIFY(onTop);
        // Up to 2 pixels off centre on each axis is accepted, to allow for rounding of the frame
        // geometry.
        QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2, qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        QVERIFY(!about);
    }

    // The keys every desktop program gives its commands.
    void standardShortcuts_data()
    {
        // Each row names an action and the key text it must answer to. The check looks for that
        // key in the action's shortcut list, so extra shortcuts are allowed.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("keys");
        QTest::newRow("open") << "Open1" << "Ctrl+O";
        QTest::newRow("save") << "Save1" << "Ctrl+S";
        QTest::newRow("print") << "Print1" << "Ctrl+P";
        QTest::newRow("preview") << "PrintPreview1" << "Ctrl+Shift+P";
        QTest::newRow("quit") << "Exit1" << "Ctrl+Q";
        QTest::newRow("help") << "Contents1" << "F1";
        QTest::newRow("run") << "Run1" << "F5";
        QTest::newRow("stop") << "Stop1" << "Shift+F5";
    }
    void standardShortcuts()
    {
        QFETCH(QString, action);
        QFETCH(QString, keys);
        MainHarness h;
        // When the check fails, the message lists the shortcuts the action does have.
        QVERIFY2(h.action(qPrintable(action))->shortcuts().contains(QKeySequence(keys)),
                 qPrintable(QKeySequence::listToString(h.action(qPrintable(action))->shortcuts())));
    }

    // "Fichiers récents" lists the files opened, the latest first, kept in the settings; a
    // file gone since is said and leaves the list.
    void recentFiles()
    {
        // Two graph files are stored from the default template. They are opened in the order
        // first, second, first.
        MainHarness h;
        h.main->show();
        QTemporaryDir folder;
        const QString first = folder.filePath("first.ghf");
        const QString second = folder.filePath("second.ghf");
        for (const QString &file : {first, second})
            QVERIFY(storeChartFile(defaultChartTemplate(), file, nullptr));
        QMenu *file = h.find<QMenu>("File1");
        QMenu *recent = h.find<QMenu>("RecentFiles1");
        // Emitting aboutToShow on the File menu is what rebuilds the recent list here. The texts
        // are read only after that.
        const auto entries = [&] {
            emit file->aboutToShow();
            QStringList out;
            for (QAction *a : recent->actions())
                out << a->text();
            return out;
        };
        QCOMPARE(entries(), QStringList());
        QVERIFY(!recent->menuAction()->isEnabled());
        FileCommands &files = h.program->files();
        QVERIFY(files.openSingleRecording(first));
        QVERIFY(files.openSingleRecording(second));
        // Opening "first" again moves it to the top without adding a second entry. Entries are
        // numbered "&1", "&2" with native separators.
        QVERIFY(files.openSingleRecording(first));
        QCOMPARE(entries(), QStringList({"&1 " + QDir::toNativeSeparators(first), "&2 " + QDir::toNativeSeparators(second)}));
        QVERIFY(recent->menuAction()->isEnabled());

        const int windows = h.main->mdiArea()->subWindowList().size();
        // At this point, entry index 1 is "second". Opening it adds exactly one sub-window, titled
        // with the path, and moves it to the top.
        recent->actions()[1]->trigger();
        QCOMPARE(h.main->mdiArea()->subWindowList().size(), windows + 1);
        QCOMPARE(h.main->mdiArea()->subWindowList().last()->windowTitle(), second);

        QCOMPARE(entries(), QStringList({"&1 " + QDir::toNativeSeparators(second), "&2 " + QDir::toNativeSeparators(first)}));
        QVERIFY(QFile::remove(first));
        // After the reorder, index 1 is "first", which has just been deleted. It opens no window,
        // produces one message, and is dropped from the list.
        recent->actions()[1]->trigger();
        QCOMPARE(h.dialogs.messages(), QStringList{"Le fichier " + QDir::toNativeSeparators(first)
                                                   + " n'existe plus. Il a été retiré des fichiers récents."});
        QCOMPARE(h.main->mdiArea()->subWindowList().size(), windows + 1);
        QCOMPARE(entries(), QStringList({"&1 " + QDir::toNativeSeparators(second)}));

        // The normal close writes the list to the settings. Only "second" is left.
        h.action("Exit1")->trigger();
        QCOMPARE(h.settings.load().recentFiles, QStringList{second});
    }

    // The help page beside the program opens in the system's viewer; a missing page or
    // no viewer at all is said in a box, not only on standard error.
    void helpOpensThePageBesideTheProgram_data()
    {
        // Rows say whether the help page exists beside the program, whether the viewer succeeds,
        // how many opens are recorded, and how the message must begin. An empty message column
        // means no message at all.
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QString>("message"); // its start
        QTest::newRow("page and viewer") << true << true << 1 << QString();
        QTest::newRow("no viewer") << true << false << 1 << QString("Aucun navigateur n'a pu ouvrir la page d'aide ");
        QTest::newRow("no page") << false << true << 0 << QString("La page d'aide ");
    }
    void helpOpensThePageBesideTheProgram()
    {
        QFETCH(bool, page);
        QFETCH(bool, viewer);
        QFETCH(int, opened);
        QFETCH(QString, message);
        MainHarness h;
        if (page) {
            QFile help(h.programFolder.filePath("QX736HELP.htm"));
            QVERIFY(help.open(QIODevice::WriteOnly));
            // The file is closed when it goes out of scope at the end of the block. Its content is
            // therefore on disk before the help action looks for it.
            help.write("<html></html>");
        }
        // Sets whether the harness's external viewer reports success. A failing viewer still
        // records one open attempt, as the "no viewer" row expects.
        h.dialogs.setExternalViewer(viewer);
        h.action("Contents1")->trigger();
        QCOMPARE(h.dialogs.opened().size(), opened);
        if (opened)
            QVERIFY(h.dialogs.opened().first().endsWith("/QX736HELP.htm"));
        const QStringList messages = h.dialogs.messages();
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QVERIFY2(messages[0].startsWith(message), qPrintable(messages[0]));
            QVERIFY(messages[0].contains("QX736HELP.htm"));
        }
    }
};

// QTEST_MAIN gives a full application object, which the widgets need.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
