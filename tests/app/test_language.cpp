// SPDX-License-Identifier: GPL-3.0-or-later
// The interface language: switched from the "Langue" menu while windows are open, every
// window speaks the new language at once; messages, those of the files too, come in it;
// the choice is kept; the command line chooses for one run.
#include "app/CommandLine.h"
#include "chart/ChartFile.h"
#include "files/TextTableReader.h"
#include "graph/RealTimeController.h"
#include "graph/GraphWindows.h"
#include "logger/DataLoggerController.h"
#include "sim/SimLoggerMemory.h"
#include "support/MainHarness.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qx;
using namespace qx::test;

namespace {

// Looks a menu up by object name through the harness and returns its title as shown, mnemonic
// ampersand included, so the expected strings keep the "&" too.
QString menuTitle(MainHarness &h, const char *name) { return h.find<QMenu>(name)->title(); }

// Searches the main window's descendants for the language action with that object name; the rows
// pass the names LanguageFrench1, LanguageEnglish1 and LanguageGerman1.
QAction *languageItem(MainHarness &h, const char *name) { return h.main->findChild<QAction *>(name); }

// Walks the MDI sub-windows in order and returns the first whose widget is a TfrmGraph of kind
// Single, so graph windows of other kinds are passed over.
TfrmGraph *singleGraph(MainHarness &h)
{
    for (QMdiSubWindow *sub : h.main->mdiArea()->subWindowList())
        if (auto *g = qobject_cast<TfrmGraph *>(sub->widget()); g && g->kind() == GraphKind::Single)
            return g;
    // No single graph window open gives null, which is why the caller checks the result with
    // QVERIFY before reading its caption.
    return nullptr;
}

} // namespace

// Each slot builds its own MainHarness, so a language chosen in one row does not carry into the
// next; choiceIsKept relies on a fresh harness starting in French.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    // The program with the real-time window, the front panel, the data logger window and a
    // graph window open; then the language is switched from the menu.
    void openWindowsFollowTheMenu_data()
    {
        // The object name of the language action to trigger, looked up with languageItem.
        QTest::addColumn<QString>("item");
        // Twenty-two strings, in the same order as the list gathered in openWindowsFollowTheMenu,
        // so the rows and that list must change together.
        QTest::addColumn<QStringList>("expected");
        // Menus File, Real time, Data logger, View, Language | menu item Load, tool hint Run |
        // status | real-time caption, Clear, Split, Y Axis hint, Show statistics, AVG |
        // data logger caption, data sets title, grid column 2 | panel hint, no-connection label |
        // X title | panel close and MAX/MIN hints (the English one keeps its spacing, as shown)
        QTest::newRow("en") << "LanguageEnglish1"
                            << QStringList{"&File", "Real Time", "&Data Logger", "&View", "Language",
                                           "&Load ", "Start Graphing Real Time Data", "Connection On",
                                           "Real-Time Graph", "Clear", "Split", "Set the maximum and the minimum of the Y axis.",
                                           "Show MAX/MIN on Graph", "AVG", "DataLogger", "Data Sets", "TIME",
                                           "Backlight", "No Connection", "Time", "Close PANEL",
                                           "click to change AVG/MAX/MIN mode, double click  to cancel ."};
        // The German row also expects MW where the other rows show AVG or MOY, in both the
        // statistics label and the MAX/MIN hint.
        QTest::newRow("de") << "LanguageGerman1"
                            << QStringList{"&Datei", "Echtzeit", "Daten&logger", "&Ansicht", "Sprache",
                                           "&Laden", "Echtzeit-Grafik der Messwerte starten", "Verbindung an",
                                           "Echtzeit-Grafik", "Löschen", "Trennen", "Maximum und Minimum der Y-Achse festlegen.",
                                           "MAX/MIN/MW in der Grafik zeigen", "MW", "Datenlogger", "Datensätze", "ZEIT",
                                           "Hintergrundbeleuchtung", "Keine Verbindung", "Zeit", "Bedienfeld schließen",
                                           "Klick wechselt den MAX/MIN-Modus, Doppelklick bricht ab."};
        // The French row keeps "Connexion On", "Real-Time Graph" and "DataLogger" as they are, so
        // not every French string differs from the English one.
        QTest::newRow("fr") << "LanguageFrench1"
                            << QStringList{"&Fichier", "Temps réel", "&Enregistrement de données", "&Affichage", "Langue",
                                           "&Charger", "Commencer la représentation des données en temps réel",
                                           "Connexion On", "Real-Time Graph", "Effacer", "Séparer",
                                           "Fixer le maximum et le minimum de l'axe Y.", "Afficher les données MIN/MAX/MOY",
                                           "MOY", "DataLogger", "Ensemble de données", "TEMPS", "Rétroéclairage",
                                           "Pas de connexion", "Temps", "Fermer le panneau de contrôle",
                                           "clic simple pour changer le mode MAX / MIN, double clic pour annuler."};
    }
    // The data sets are loaded first, so the data logger window has content whose survival across
    // the switch can be checked.
    void openWindowsFollowTheMenu()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, expected);
        MainHarness h;
        // The simulated meter gets a memory image built from the demo data sets, so LoadData1 has
        // something to read.
        h.sim.setMemoryImage(SimulatedMeter::buildMemoryImage(sim::demoDataSets()));
        h.showAndConnect();
        h.action("LoadData1")->trigger();
        TfrmGraph *logger = h.program->dataLogger().window();
        QVERIFY(logger);
        // The file name given here becomes the window caption, checked after the switch as a
        // string that must not be translated.
        h.program->graphWindows().create(GraphKind::Single, QStringLiteral("essai.ghf"));
        TfrmGraph *realTime = h.program->realTime().window();
        QVERIFY(realTime);
        QWidget *panel = h.main->panel();
        QVERIFY(panel);
        // Collects the two text fields and then every non-empty grid cell, row by row; missing
        // cells are skipped rather than added as blanks.
        const auto loggerContent = [logger] {
            QStringList cells{logger->findChild<QLineEdit *>("txtDataNo")->text(),
                              logger->findChild<QLineEdit *>("txtStartTime")->text()};
            const QTableWidget *grid = logger->findChild<QTableWidget *>("Grid2");
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (QTableWidgetItem *item = grid->item(r, c))
                        cells << item->text();
            return cells;
        };
        const QStringList loggerBefore = loggerContent();
        // Two fields plus at least ten cells: without real content the before/after comparison
        // would pass with nothing to compare.
        QVERIFY(loggerBefore.size() > 11);

        // Away from French first, so that the French row switches back too.
        languageItem(h, item == "LanguageFrench1" ? "LanguageGerman1" : "LanguageFrench1")->trigger();
        // Switching to another language first means every row, French included, truly changes
        // language.
        languageItem(h, qPrintable(item))->trigger();
        QVERIFY(languageItem(h, qPrintable(item))->isChecked());
        // Counts the checked items across all three; exactly one must be checked, so the items
        // exclude each other.
        int checked = 0;
        for (const char *name : {"LanguageFrench1", "LanguageEnglish1", "LanguageGerman1"})
            checked += languageItem(h, name)->isChecked();
        QCOMPARE(checked, 1);

        // Gathered in the order of the expected column: menus, Load item, Run hint, status,
        // real-time window, data logger window, panel, X title, then the panel's last two hints.
        const QStringList shown{
            menuTitle(h, "File1"), menuTitle(h, "RealTime1"), menuTitle(h, "DataLogger1"), menuTitle(h, "View1"),
            menuTitle(h, "Language1"), h.action("LoadData1")->text(), h.find<QToolButton>("btnRun")->toolTip(),
            h.main->statusText(1), childFrame(realTime)->windowTitle(), realTime->findChild<QToolButton *>("tbntClr")->text(),
            realTime->findChild<QCheckBox *>("chkSplit")->text(),
            realTime->findChild<QPushButton *>("btnChangeScale")->toolTip(),
            realTime->findChild<QPushButton *>("Button2")->text(),
            realTime->findChild<QWidget *>("pnlStatistic")->findChildren<QLabel *>().at(2)->text(),
            childFrame(logger)->windowTitle(), logger->findChild<QLabel *>("StaticText1")->text(),
            logger->findChild<QTableWidget *>("Grid2")->horizontalHeaderItem(2)->text(), panel->findChild<QWidget *>("btnBackLight")->toolTip(),
            panel->findChild<QLabel *>("lblNoConnection")->text(), realTime->model().xAxisLabel(),
            panel->findChild<QWidget *>("btnClose")->toolTip(), panel->findChild<QWidget *>("btnMMA")->toolTip()};
        // Comparing the whole list at once reports the first string that did not follow the
        // switch.
        QCOMPARE(shown, expected);

        // The same windows, nothing lost: the graph window keeps its own caption, the data
        // logger window its data sets and the one it shows.
        QVERIFY(singleGraph(h));
        // The caption is a file name and must stay as given in every language.
        QCOMPARE(childFrame(singleGraph(h))->windowTitle(), "essai.ghf");
        QCOMPARE(loggerContent(), loggerBefore);
        // The window count stays at four, so the switch neither closes nor duplicates any window.
        QCOMPARE(h.main->mdiArea()->subWindowList().size(), 4);
    }

    // A message comes in the language it is shown in, through the program's dialogs; Qt's
    // own buttons follow.
    void messagesInEachLanguage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // Qt's own Yes button text, with its mnemonic, as Qt's translation gives it for that
        // language.
        QTest::addColumn<QString>("yes");
        QTest::newRow("fr") << "LanguageFrench1" << "Il n'y a pas de connexion avec l'appareil !" << "&Oui";
        QTest::newRow("en") << "LanguageEnglish1" << "There is no connection with the meter!" << "&Yes";
        QTest::newRow("de") << "LanguageGerman1" << "Keine Verbindung zum Messgerät!" << "&Ja";
    }
    void messagesInEachLanguage()
    {
        QFETCH(QString, item);
        QFETCH(QString, message);
        QFETCH(QString, yes);
        MainHarness h;
        languageItem(h, qPrintable(item))->trigger();
        // No meter is connected here (showAndConnect is never called), so loading reports the
        // missing connection through the harness dialogs, which record each message.
        h.program->dataLogger().loadData(); // no meter yet
        // Exactly one message, worded in the chosen language.
        QCOMPARE(h.dialogs.messages(), QStringList{message});
        // The QPlatformTheme context is Qt's own; a translated result shows that Qt's translations
        // were switched along with the program's.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
    }

    // A graph file and a table file that cannot be used are told in the same sentence, in
    // the language chosen.
    void fileErrorsInEachLanguage_data()
    {
        QTest::addColumn<QString>("item");
        // Each sentence holds a %1 that is filled with the path through arg, as the errors are
        // expected to be.
        QTest::addColumn<QString>("notRegular");
        // Ends in a newline because the error is only required to start with this sentence; more
        // text may follow it.
        QTest::addColumn<QString>("cannotCreate");
        QTest::newRow("fr") << "LanguageFrench1" << "Le fichier %1 n'est pas un fichier ordinaire."
                            << "Impossible de créer le fichier %1.\n";
        QTest::newRow("en") << "LanguageEnglish1" << "The file %1 is not a regular file."
                            << "Cannot create the file %1.\n";
        QTest::newRow("de") << "LanguageGerman1" << "Die Datei %1 ist keine gewöhnliche Datei."
                            << "Die Datei %1 kann nicht angelegt werden.\n";
    }
    void fileErrorsInEachLanguage()
    {
        QFETCH(QString, item);
        QFETCH(QString, notRegular);
        QFETCH(QString, cannotCreate);
        MainHarness h;
        languageItem(h, qPrintable(item))->trigger();
        QTemporaryDir dir;
        // Directories that carry the graph and table extensions, so each reader gets a path of the
        // right kind that is not a regular file.
        const QString graphFolder = dir.filePath("folder.ghf");
        const QString tableFolder = dir.filePath("folder.txt");
        QVERIFY(QDir().mkpath(graphFolder) && QDir().mkpath(tableFolder));

        ChartModel chart;
        QString error;
        // Loading fails and fills the error string with the same wording the table reader uses.
        QVERIFY(!loadChartFile(chart, graphFolder, &error));
        QCOMPARE(error, notRegular.arg(graphFolder));
        TextTableOpen table(tableFolder);
        QVERIFY(!table.open());
        QCOMPARE(table.error(), notRegular.arg(tableFolder));

        // The parent folder is never created, so storing the chart cannot create the file.
        const QString noFolder = dir.filePath("missing/chart.ghf");
        QVERIFY(!storeChartFile(chart, noFolder, &error));
        // Only the start is compared; the full error is printed if it fails.
        QVERIFY2(error.startsWith(cannotCreate.arg(noFolder)), qPrintable(error));
    }

    // The choice outlives the run; the command line overrides it for one run only.
    void choiceIsKept()
    {
        // Holds the settings past the first harness, which is destroyed at the end of its block.
        MemorySettingsStore store;
        {
            MainHarness h;
            // With nothing saved, the program starts in French.
            QCOMPARE(h.main->language(), Language::French);
            languageItem(h, "LanguageGerman1")->trigger();
            // The choice is saved as soon as the item is triggered, before any exit.
            QCOMPARE(h.settings.load().language, Language::German);
            store = h.settings;
        }
        {
            MainHarness h;
            h.settings = store;
            // The old program goes first; h.main pointed into it and is set again from the new
            // one.
            h.program.reset();
            // Empty options mean no command-line language, so the saved German choice applies.
            h.program = std::make_unique<Program>(ProgramSeams{h.sim, h.clock, h.dialogs, h.settings, h.documents.path(),
                                                               h.programFolder.path(), {}, nullptr, h.recovery.path()});
            h.main = &h.program->mainWindow();
            QCOMPARE(h.main->language(), Language::German);
            QCOMPARE(menuTitle(h, "File1"), "&Datei");
            QVERIFY(languageItem(h, "LanguageGerman1")->isChecked());

            // A language from the command line, as CommandLine::parse would give it.
            MainOptions english;
            english.language = Language::English;
            h.program.reset();
            h.program = std::make_unique<Program>(ProgramSeams{h.sim, h.clock, h.dialogs, h.settings, h.documents.path(),
                                                               h.programFolder.path(), english, nullptr, h.recovery.path()});
            h.main = &h.program->mainWindow();
            QCOMPARE(menuTitle(h, "File1"), "&File");
            QVERIFY(languageItem(h, "LanguageEnglish1")->isChecked());
            // Shown and exited through the menu, so whatever exit saves has happened.
            h.main->show();
            h.action("Exit1")->trigger();
            // The saved choice is still German: a command-line language lasts one run and is not
            // written back.
            QCOMPARE(h.settings.load().language, Language::German);
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ok");
        // -1 stands for no language given; any other value is a Language cast to int.
        QTest::addColumn<int>("language"); // -1: none given
        QTest::addColumn<QString>("error");
        // Options other than --language are accepted and leave the language unset.
        QTest::newRow("none") << QStringList{"qx736", "--simulate"} << true << -1 << "";
        QTest::newRow("en") << QStringList{"qx736", "--language", "en"} << true << int(Language::English) << "";
        // The "=" form works, the value's case is ignored, and another option may follow.
        QTest::newRow("de=") << QStringList{"qx736", "--language=DE", "--trace"} << true << int(Language::German) << "";
        QTest::newRow("fr") << QStringList{"qx736", "--language", "fr"} << true << int(Language::French) << "";
        // An unsupported value fails and names the accepted choices.
        QTest::newRow("unknown") << QStringList{"qx736", "--language", "it"} << false << -1
                                 << "unknown language 'it' (use fr, en or de)";
        // A --language with nothing after it fails with its own message.
        QTest::newRow("missing") << QStringList{"qx736", "--language"} << false << -1
                                 << "--language needs a value: fr, en or de";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ok);
        QFETCH(int, language);
        QFETCH(QString, error);
        const CommandLine c = CommandLine::parse(arguments);
        QCOMPARE(c.ok, ok);
        QCOMPARE(c.error, error);
        // The optional language is mapped to -1 when unset, to compare with the column.
        QCOMPARE(c.language ? int(*c.language) : -1, language);
    }
};

// QTEST_MAIN rather than the GUI-less form, since these tests build real windows and widgets.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
