// SPDX-License-Identifier: GPL-3.0-or-later
// Save, Open, Print, its preview and the picture export of the running program on the
// simulated meter: by the active window, through the scripted dialogs, with the files on
// disk read back.
#include "files/FileCommands.h"
#include "chart/BgrColor.h"
#include "chart/ChartFile.h"
#include "files/FileTypes.h"
#include "ui/Dialogs.h"
#include "graph/RealTimeController.h"
#include "graph/TfrmSetupRealTime.h"
#include "logger/DataLoggerController.h"
#include "logger/TfrmList.h"
#include "logger/TfrmOpenSave.h"
#include "ui/TfrmScope.h"
#include "support/GraphRig.h"
#include "support/WorkbookReader.h"
#include "core/DayCount.h"
#include "core/Formats.h"
#include "ui/Commands.h"
#include "core/DayCount.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTableView>
#include <QTest>
#include <sys/stat.h>
#include <QToolButton>

using namespace qx;
using namespace qx::test;

namespace {

struct Rig : GraphRig {
    Rig() : GraphRig(true) { h.advance(kPollIntervalDisconnectedMs); }

    void command(const char *name) { h.action(name)->trigger(); }
    void activate(QWidget *w) { h.main->mdiArea()->setActiveSubWindow(childFrame(w)); }
    // A real-time recording of `n` samples, stopped.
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
    // The range question answered: all rows, or from and to as typed.
    void answerRange(const QString &from = {}, const QString &to = {})
    {
        h.dialogs.answerDialog([=](QDialog &d) {
            auto &scope = static_cast<TfrmScope &>(d);
            if (!from.isNull()) {
                scope.radNo()->setChecked(true);
                scope.edtSelFrom()->setText(from);
                scope.edtSelTo()->setText(to);
            }
            return int(QDialog::Accepted);
        });
    }
    void answerChoice(int result)
    {
        h.dialogs.answerDialog([result](QDialog &) { return result; });
    }
    template <class T> T *lastWindow() const
    {
        return qobject_cast<T *>(h.main->mdiArea()->subWindowList().last()->widget());
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a poppler tool prints for a file.
QString poppler(const char *tool, const QString &path, QStringList options = {})
{
    QProcess p;
    p.start(tool, options << path << (QString(tool) == "pdftotext" ? QStringList{"-"} : QStringList{}));
    return p.waitForFinished() ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// The share of the pixels of `shown` in the series' colours that `picture` (drawn
// `scale` times as large) has in the same colour at most `scale` pixels from there, and
// how many such pixels `shown` holds.
std::pair<double, int> curvesAlike(const QImage &shown, const QImage &picture, const ChartModel &chart, int scale)
{
    QList<QRgb> colors;
    for (int s = 0; s < chart.seriesCount(); ++s)
        colors << colorFromBgr(chart.seriesColor(s)).rgb();
    int curve = 0, found = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y) | 0xFF000000;
            if (!colors.contains(c))
                continue;
            ++curve;
            bool near = false;
            for (int dy = -scale; dy <= scale && !near; ++dy)
                for (int dx = -scale; dx <= scale && !near; ++dx)
                    near = picture.valid(x * scale + dx, y * scale + dy)
                           && (picture.pixel(x * scale + dx, y * scale + dy) | 0xFF000000) == c;
            found += near;
        }
    return {curve ? double(found) / curve : 0.0, curve};
}

// The workbook's cell of a date-time as a day count.
double cellDayCount(const QString &cell)
{
    return toDayCount(QDateTime::fromString(cell.mid(2), "yyyy-MM-dd HH:mm:ss.zzz"));
}

// The statistics row of a channel on the facts sheet says what the window's fields say.
QString sameAsWindow(const QStringList &row, TfrmGraph &g, int channel)
{
    const auto field = [&](const char *what) {
        return g.findChild<QLineEdit *>(QString("txtT%1%2").arg(channel).arg(what))->text();
    };
    const auto extreme = [&](const QString &shown, const QString &value, const QString &time) -> QString {
        if (shown == "OL")
            return value == "s:OL" ? QString() : shown + " against " + value;
        const QStringList parts = shown.split('@');
        double number = 0, when = 0;
        if (parts.size() != 2 || !parseLocaleDouble(parts[0], number) || !parseDateTimeText(parts[1], when))
            return "unreadable field " + shown;
        if (value != "n:" + QString::number(number) && value.mid(2).toDouble() != number)
            return shown + " against " + value;
        // The field shows the time to the second, the workbook to the millisecond.
        return std::abs(cellDayCount(time) - when) * kSecondsPerDay < 1.0 ? QString() : shown + " against " + time;
    };
    QString wrong = extreme(field("Max"), row.value(1), row.value(2)) + extreme(field("Min"), row.value(3), row.value(4));
    double average = 0;
    if (!parseLocaleDouble(field("Avg"), average) || row.value(5).mid(2).toDouble() != average)
        wrong += field("Avg") + " against " + row.value(5);
    return wrong;
}

} // namespace

class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    // The save dialog follows the chosen type: the extension its filter stands for.
    void filterSuffixOfTheChosenType_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("graph") << "Graph file(*.ghf,only for QX736) (*.GHF)" << "GHF";
        QTest::newRow("spaces") << "TXT file(*.txt,data seperated by tab)                              (*.TXT)" << "TXT";
        QTest::newRow("comma") << "EXCEL file format(*.CSV,seperated by comma)  (*.CSV)" << "CSV";
        QTest::newRow("any file") << "Tous (*)" << "";
        QTest::newRow("no pattern") << "Graph file" << "";
    }
    void filterSuffixOfTheChosenType()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(filterSuffix(filter), suffix);
        // The program's own type lists, as Qt's dialog is given them.
        const QStringList filters = qtFileFilter(graphFileTypes(false)).split(";;");
        QCOMPARE(filters.size(), 3);
        QCOMPARE(filterSuffix(filters[2]), QString("CSV"));
    }

    // A recording saved as a graph file opens in a new window with the same chart,
    // captioned with the file's full name.
    void graphFileSaveAndOpen()
    {
        Rig rig;
        rig.record(5);
        TfrmGraph *rt = rig.realTime();
        rig.activate(rt);
        const QString file = rig.folder.filePath("run.ghf");
        rig.h.dialogs.answerFile(file);
        rig.command("Save1");
        QVERIFY(QFile::exists(file));
        QCOMPARE(rig.h.dialogs.shown().back().text.section('|', 1),
                 QString("Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|"
                         "EXCEL file format(*.CSV,seperated by comma)|*.CSV"));

        // Opened as it was kept ("Ajuster Y automatiquement" off: on, the opened chart is
        // fitted to its data).
        rig.h.action("AutoFitY1")->setChecked(false);
        rig.answerChoice(TfrmOpenSave::SingleSet);
        rig.h.dialogs.answerFile(file);
        rig.command("Open1");
        auto *opened = rig.lastWindow<TfrmGraph>();
        QVERIFY(opened && opened != rt);
        QCOMPARE(opened->windowTitle(), file);
        QCOMPARE(opened->model().storeState(), rt->model().storeState());
        QCOMPARE(opened->findChild<QLineEdit *>("txtDataNo")->text(), QString("5"));
    }

    // An opened graph file sets chkSplit by whether band 1 holds series, and the cross
    // and text tools by whether band 0 has the whole height: the two may disagree.
    void openedSplitState_data()
    {
        QTest::addColumn<bool>("bands");    // four bands of one series, else one axis
        QTest::addColumn<double>("share0"); // band 0's height share
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("tools");
        QTest::newRow("one axis, whole height") << false << 1.0 << false << true;
        QTest::newRow("four bands, quarters") << true << 0.25 << true << false;
        QTest::newRow("four bands, band 0 whole") << true << 1.0 << true << true;
        QTest::newRow("one axis, half height") << false << 0.5 << false << false;
    }
    void openedSplitState()
    {
        QFETCH(bool, bands);
        QFETCH(double, share0);
        Rig rig;
        ChartModel chart;
        chart.setSeriesCount(4);
        chart.setPointCount(3);
        if (bands) {
            for (int i = 0; i < 4; ++i) {
                chart.setAxisSeries(i, 1);
                chart.setAxisProportion(i, 0.25);
            }
        } else {
            chart.setAxisSeries(-1, 0);
        }
        chart.setAxisProportion(0, share0);
        const QString file = rig.folder.filePath("bands.ghf");
        QString error;
        QVERIFY2(storeChartFile(chart, file, &error), qPrintable(error));

        rig.answerChoice(TfrmOpenSave::SingleSet);
        rig.h.dialogs.answerFile(file);
        rig.command("Open1");
        auto *opened = rig.lastWindow<TfrmGraph>();
        QVERIFY(opened && opened != rig.realTime());
        QTEST(opened->findChild<QCheckBox *>("chkSplit")->isChecked(), "split");
        QTEST(opened->findChild<QToolButton *>("ToolButton5")->isEnabled(), "tools");
        QTEST(opened->findChild<QToolButton *>("ToolButton9")->isEnabled(), "tools");
    }

    // The same recording as a tab file, then opened into a table window and turned into
    // a graph again.
    void textSaveOpenAndGraph()
    {
        Rig rig;
        rig.record(4);
        rig.activate(rig.realTime());
        const QString file = rig.folder.filePath("run.txt");
        rig.h.dialogs.answerFile(file);
        rig.answerRange();
        rig.command("Save1");
        const QList<QByteArray> lines = readAll(file).split('\n');
        QCOMPARE(lines.size(), 5); // four lines and the end
        QVERIFY(lines[0].endsWith('\r'));
        QCOMPARE(lines[0].count('\t'), 5);

        rig.answerChoice(TfrmOpenSave::SingleSet);
        rig.h.dialogs.answerFile(file);
        rig.command("Open1");
        auto *list = rig.lastWindow<TfrmList>();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), file);
        QCOMPARE(list->model().rowCount(), 4);
        rig.activate(list);
        // The table saved again: every row, each field followed by the separator.
        const QString again = rig.folder.filePath("again.txt");
        rig.h.dialogs.answerFile(again);
        rig.answerRange();
        rig.command("Save1");
        const QList<QByteArray> rows = readAll(again).split('\n');
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[3], lines[3].left(lines[3].size() - 1) + "\t\r");
        QVERIFY(rig.h.find<QToolButton>("btnOutputToGraph")->isEnabled());
        rig.h.find<QToolButton>("btnOutputToGraph")->click();
        auto *g = rig.lastWindow<TfrmGraph>();
        QVERIFY(g);
        QCOMPARE(g->model().pointCount(), 4);
    }

    // A comma file of the French notation through "&Ouvrir" into a shown table window, its
    // cells as the grid shows them, then into a shown graph window: quoted decimal commas,
    // "OL", a day change, a cell that is no number ending its row, letters beyond ASCII.
    void commaFileOpenedAndGraphed()
    {
        const struct Restore {
            QLocale before;
            ~Restore() { QLocale::setDefault(before); }
        } restore{QLocale()};
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        Rig rig;
        const QString file = rig.folder.filePath("relev\u00E9s.csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("14/03/2026,23:59:58,\"21,5\",OL,\"-3,2\",\"100,0\",\r\n"
                "15/03/2026,00:00:00,\"21,6\",\"0,0\",\"-3,3\",\"99,9\",\r\n"
                "15/03/2026,00:00:02,\"22,0\",\xC2\xB0" "C,\"1,0\",\"2,0\",\r\n");
        f.close();
        rig.answerChoice(TfrmOpenSave::SingleSet);
        rig.h.dialogs.answerFile(file);
        rig.command("Open1");
        auto *list = rig.lastWindow<TfrmList>();
        QVERIFY(list);
        QVERIFY(list->isVisible());
        QVERIFY(rig.h.dialogs.messages().isEmpty());
        const QAbstractItemModel *shown = list->grid()->model();
        QCOMPARE(shown->rowCount(), 3);
        const char *const cells[3][7] = {
            {"1", "14/03/2026", "23:59:58", "21,5", "OL", "-3,2", "100,0"},
            {"2", "15/03/2026", "00:00:00", "21,6", "0,0", "-3,3", "99,9"},
            {"3", "15/03/2026", "00:00:02", "22,0", "\u00B0C", "1,0", "2,0"},
        };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c)
                QCOMPARE(shown->data(shown->index(r, c)).toString(), QString::fromUtf8(cells[r][c]));

        rig.activate(list);
        rig.h.find<QToolButton>("btnOutputToGraph")->click();
        auto *g = rig.lastWindow<TfrmGraph>();
        QVERIFY(g);
        QVERIFY(g->isVisible());
        const ChartModel &chart = g->model();
        QCOMPARE(chart.pointCount(), 3);
        const double x[3] = {toDayCount(QDate(2026, 3, 14), QTime(23, 59, 58)),
                             toDayCount(QDate(2026, 3, 15), QTime(0, 0, 0)),
                             toDayCount(QDate(2026, 3, 15), QTime(0, 0, 2))};
        const float y[2][4] = {{21.5f, 9999.0f, -3.2f, 100.0f}, {21.6f, 0.0f, -3.3f, 99.9f}};
        for (int p = 0; p < 3; ++p)
            for (int s = 0; s < 4; ++s)
                QCOMPARE(chart.getX(s, p), x[p]);
        for (int p = 0; p < 2; ++p)
            for (int s = 0; s < 4; ++s)
                QCOMPARE(chart.getY(s, p), y[p][s]);
        QCOMPARE(chart.getY(0, 2), 22.0f);
        QVERIFY(chart.getY(2, 2) != 1.0f); // "°C" ended the row
        QVERIFY(rig.h.dialogs.messages().isEmpty());
    }

    void rangeThatIsNoInteger()
    {
        Rig rig;
        rig.record(3);
        rig.activate(rig.realTime());
        const QString file = rig.folder.filePath("r.csv");
        rig.h.dialogs.answerFile(file);
        rig.answerRange("abc", "2");
        rig.command("Save1");
        QCOMPARE(rig.h.dialogs.messages(), QStringList{"Entier non valide"});
        QVERIFY(!QFile::exists(file));
    }

    // The data logger window: the collection, or the set shown as a graph.
    void dataLoggerWindowSave()
    {
        Rig rig;
        rig.h.find<QToolButton>("btnDataLogger")->click();
        TfrmGraph *logger = rig.h.program->dataLogger().window();
        QVERIFY(logger);
        rig.activate(logger);
        const QString collection = rig.folder.filePath("sets.ch4");
        rig.answerChoice(TfrmOpenSave::Sets);
        rig.h.dialogs.answerFile(collection);
        rig.command("Save1");
        QVERIFY(QFile::exists(collection));
        QVERIFY(!rig.h.program->dataLogger().logger().unsavedDataSets());

        const QString single = rig.folder.filePath("set0.ghf");
        rig.answerChoice(TfrmOpenSave::SingleSet);
        rig.h.dialogs.answerFile(single);
        rig.command("Save1");
        QVERIFY(QFile::exists(single));
    }

    // A collection save that fails says why and keeps the close question.
    void failedCollectionSaveKeepsTheMark()
    {
        Rig rig;
        rig.h.find<QToolButton>("btnDataLogger")->click();
        DataLoggerController &logger = rig.h.program->dataLogger();
        QVERIFY(logger.logger().unsavedDataSets());
        const QString file = rig.folder.filePath("no such folder/sets.ch4");
        rig.h.dialogs.answerFile(file);
        QVERIFY(!logger.saveCollection());
        QCOMPARE(rig.h.dialogs.messages().size(), 1);
        QVERIFY(rig.h.dialogs.messages()[0].startsWith("Impossible d'enregistrer le fichier "));
        QVERIFY(logger.logger().unsavedDataSets());
    }

    // A ".csv" or ".txt" name under which there is no plain file: the user is told, and no
    // table window opens.
    void openTextThatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("link to an endless device") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void openTextThatIsNoFile()
    {
        QFETCH(QString, kind);
        Rig rig;
        const QString path = rig.folder.filePath("readings.csv");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else
            QVERIFY(QDir().mkdir(path));
        const int windows = int(rig.h.main->mdiArea()->subWindowList().size());
        rig.answerChoice(TfrmOpenSave::SingleSet);
        rig.h.dialogs.answerFile(path);
        rig.command("Open1");
        QCOMPARE(rig.h.dialogs.messages(),
                 QStringList{QString("Le fichier %1 n'est pas un fichier ordinaire.").arg(path)});
        QCOMPARE(int(rig.h.main->mdiArea()->subWindowList().size()), windows);
    }

    // The table window prints its rows; the front panel prints nothing.
    void printTableToPdf()
    {
        Rig rig;
        QFile csv(rig.folder.filePath("t.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("14/03/2026,09:30:00,21.5,22.0,OL,-3.5\r\n14/03/2026,09:30:02,21.6,22.1,OL,-3.4\r\n");
        csv.close();
        QWidget *list = rig.h.program->files().openSingleRecording(csv.fileName());
        QVERIFY(list);
        rig.activate(list);
        QPrinter &printer = rig.h.program->context().printer.printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = rig.folder.filePath("t.pdf");
        printer.setOutputFileName(pdf);
        rig.h.dialogs.answerPrint(true);
        rig.command("Print1");
        QVERIFY(QFile::exists(pdf));
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished());
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains("No") && out.contains("09:30:02") && out.contains("-3.4"), qPrintable(out));

        // A graph whose settings leave only pages that printing hides: no empty settings
        // dialog and no template question, its print on the same printer.
        const QString graphPdf = rig.folder.filePath("g.pdf");
        printer.setOutputFileName(graphPdf);
        rig.activate(rig.realTime());
        rig.h.dialogs.clear();
        rig.h.dialogs.answerPrint(true);
        rig.command("Print1");
        QCOMPARE(rig.h.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(rig.h.dialogs.shown().back().kind, QString("print"));
        QVERIFY(QFileInfo(graphPdf).size() > 1000);

        // With the axis page: the chart's settings first (cancelled here), then the print.
        rig.realTime()->model().options().allowAxisPage = true;
        rig.h.dialogs.clear();
        rig.h.dialogs.answerPrint(true);
        rig.command("Print1");
        QCOMPARE(rig.h.dialogs.shown().front().kind, QString("dialog"));
        QCOMPARE(rig.h.dialogs.shown().back().kind, QString("print"));

        // Settings accepted and kept as the template: the template offers every page again.
        rig.h.dialogs.clear();
        rig.h.dialogs.answerDialog([](QDialog &) { return int(QDialog::Accepted); });
        rig.h.dialogs.answer(Dialogs::Yes);
        rig.h.dialogs.answerPrint(false);
        rig.command("Print1");
        QVERIFY(rig.h.dialogs.texts().contains("Voulez-vous sauvegarder les modifications ?"));
        ChartModel kept;
        QVERIFY(loadChartFile(kept, chartTemplatePath(rig.folder.path()), nullptr));
        const ChartOptions &o = kept.options();
        QVERIFY(o.allowPage1 && o.allowPage2 && o.allowSubsetsPage && o.allowFontPage);

        rig.activate(rig.h.main->panel());
        rig.h.dialogs.clear();
        rig.command("Print1");
        QVERIFY(rig.h.dialogs.shown().empty());
    }

    // A chart on paper, printed or exported as PDF: white under the curves rather than the
    // screen's black, and a heading with the chart's name, start, interval and count.
    void graphOnPaper_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("print") << "print";
        QTest::newRow("PDF picture") << "pdf";
    }
    void graphOnPaper()
    {
        QFETCH(QString, way);
        Rig rig;
        rig.record(6);
        TfrmGraph *g = rig.realTime();
        rig.activate(g);
        const QString pdf = rig.folder.filePath("paper.pdf");
        if (way == "print") {
            QPrinter &printer = rig.h.program->context().printer.printer();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            rig.h.dialogs.answerPrint(true);
            rig.command("Print1");
        } else {
            rig.h.dialogs.answerFile(pdf);
            rig.h.dialogs.answerFileType(3);
            rig.command("ExportPicture1");
        }
        QVERIFY(QFileInfo(pdf).size() > 1000);
        const QString text = poppler("pdftotext", pdf, {"-layout"});
        QVERIFY2(text.contains("Real-Time Graph"), qPrintable(text));
        for (const char *detail : {"Début : ", "Intervalle : 00:02", "Nombre de données : 6"})
            QVERIFY2(text.contains(QString::fromUtf8(detail)), qPrintable(text));
        QProcess toPicture;
        toPicture.start("pdftoppm", {"-png", "-r", "40", "-singlefile", pdf, rig.folder.filePath("paper")});
        QVERIFY(toPicture.waitForFinished());
        const QImage page(rig.folder.filePath("paper.png"));
        QVERIFY(!page.isNull());
        int light = 0, dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const int l = QColor(page.pixel(x, y)).lightness();
                light += l > 230;
                dark += l < 40;
            }
        QVERIFY2(light > 10 * dark, qPrintable(QString("%1 light, %2 dark").arg(light).arg(dark)));
        // The window keeps the screen's look.
        QCOMPARE(g->model().colors().back, 0x000000);
    }

    // The preview shows the pages the print command prints: the same paint on the same
    // printer, without the print dialog (nor, for a graph, its settings dialog).
    void previewPaintsWhatPrintPrints()
    {
        Rig rig;
        QFile csv(rig.folder.filePath("long.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        for (int i = 0; i < 150; ++i)
            csv.write(QString("14/03/2026,09:%1:%2,21.%3,22.0,OL,-3.5\r\n")
                          .arg(30 + i / 60, 2, 10, QChar('0'))
                          .arg(i % 60, 2, 10, QChar('0'))
                          .arg(i % 10)
                          .toLatin1());
        csv.close();
        QWidget *list = rig.h.program->files().openSingleRecording(csv.fileName());
        QVERIFY(list);
        rig.activate(list);
        QPrinter &printer = rig.h.program->context().printer.printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        const auto printAndPreview = [&](const QString &name) {
            printer.setOutputFileName(rig.folder.filePath(name + "-print.pdf"));
            rig.h.dialogs.answerPrint(true);
            rig.command("Print1");
            rig.h.dialogs.clear();
            printer.setOutputFileName(rig.folder.filePath(name + "-preview.pdf"));
            rig.command("PrintPreview1");
            QCOMPARE(rig.h.dialogs.shown().size(), std::size_t(1));
            QCOMPARE(rig.h.dialogs.shown().front().kind, QString("printPreview"));
        };
        printAndPreview("table");
        const QString printed = poppler("pdftotext", rig.folder.filePath("table-print.pdf"), {"-layout"});
        QVERIFY2(printed.contains("09:32:29") && printed.count(QChar('\f')) >= 2, qPrintable(printed));
        QCOMPARE(poppler("pdftotext", rig.folder.filePath("table-preview.pdf"), {"-layout"}), printed);
        const QString pages = poppler("pdfinfo", rig.folder.filePath("table-print.pdf"));
        QVERIFY2(pages.contains(QRegularExpression("Pages: +[2-9]")), qPrintable(pages));

        rig.record(20);
        rig.activate(rig.realTime());
        printAndPreview("graph");
        const QString graphText = poppler("pdftotext", rig.folder.filePath("graph-print.pdf"));
        QVERIFY2(graphText.contains("50"), qPrintable(graphText));
        QCOMPARE(poppler("pdftotext", rig.folder.filePath("graph-preview.pdf")), graphText);
        const auto pageLines = [](const QString &info) {
            return info.split('\n').filter(QRegularExpression("^(Pages|Page size):"));
        };
        QCOMPARE(pageLines(poppler("pdfinfo", rig.folder.filePath("graph-preview.pdf"))),
                 pageLines(poppler("pdfinfo", rig.folder.filePath("graph-print.pdf"))));

        rig.activate(rig.h.main->panel());
        rig.h.dialogs.clear();
        rig.command("PrintPreview1");
        QVERIFY(rig.h.dialogs.shown().empty());
    }

    // A graph window's chart as a picture: PNG as large as the window shows it or twice
    // that, with the curves where the window has them; SVG and PDF that open.
    void exportPicture()
    {
        Rig rig;
        rig.record(40);
        TfrmGraph *g = rig.realTime();
        rig.activate(g);
        QApplication::processEvents();
        ChartControl *chart = g->chart();
        const QSize size = chart->chartSize();
        QVERIFY(size.width() > 300 && size.height() > 200);
        const QImage shown = chart->plot()->grab().toImage();

        const QString png = rig.folder.filePath("graph.png");
        rig.h.dialogs.answerFile(png);
        rig.h.dialogs.answerFileType(0);
        rig.command("ExportPicture1");
        QCOMPARE(rig.h.dialogs.shown().back().kind, QString("save"));
        QCOMPARE(rig.h.dialogs.shown().back().text,
                 rig.h.program->folders().data + "|Image PNG|*.png|Image PNG, double résolution pour l'impression|"
                                                 "*.png|Image vectorielle SVG|*.svg|Document PDF|*.pdf");
        const QImage one(png);
        QCOMPARE(one.size(), size);
        auto [alike, curve] = curvesAlike(shown, one, g->model(), 1);
        QVERIFY2(curve > 100 && alike > 0.97, qPrintable(QString("%1 of %2").arg(alike).arg(curve)));

        // Twice the size, chosen as a type: the name gets its extension.
        rig.h.dialogs.answerFile(rig.folder.filePath("print"));
        rig.h.dialogs.answerFileType(1);
        rig.command("ExportPicture1");
        const QImage two(rig.folder.filePath("print.png"));
        QCOMPARE(two.size(), size * 2);
        std::tie(alike, curve) = curvesAlike(shown, two, g->model(), 2);
        QVERIFY2(alike > 0.97, qPrintable(QString("%1 of %2").arg(alike).arg(curve)));

        const QString svg = rig.folder.filePath("graph.svg");
        rig.h.dialogs.answerFile(svg);
        rig.command("ExportPicture1");
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), size));

        const QString pdf = rig.folder.filePath("graph.PDF");
        rig.h.dialogs.answerFile(pdf);
        rig.h.dialogs.answerFileType(0);
        rig.command("ExportPicture1");
        const QString info = poppler("pdfinfo", pdf);
        QVERIFY2(info.contains(QRegularExpression("Pages: +1\n")), qPrintable(info));
        // One page the chart's size, at 96 pixels to the inch.
        const QRegularExpressionMatch page = QRegularExpression("Page size: +([0-9.]+) x ([0-9.]+) pts").match(info);
        QVERIFY2(page.hasMatch(), qPrintable(info));
        QVERIFY(std::abs(page.captured(1).toDouble() - size.width() * 0.75) <= 1);
        QVERIFY(std::abs(page.captured(2).toDouble() - size.height() * 0.75) <= 1);
        QVERIFY2(info.contains("Title:           Real-Time Graph\n"), qPrintable(info));
        QVERIFY(poppler("pdftotext", pdf).contains("50"));
        QVERIFY(rig.h.dialogs.messages().isEmpty());

        // A file that cannot be made is named with the system's reason; nothing is left.
        const QString lost = rig.folder.filePath("no such folder/graph.png");
        rig.h.dialogs.answerFile(lost);
        rig.command("ExportPicture1");
        QCOMPARE(rig.h.dialogs.messages().size(), 1);
        QVERIFY2(rig.h.dialogs.messages()[0].startsWith("Impossible de créer le fichier " + lost + ".\n")
                     && rig.h.dialogs.messages()[0].size() > lost.size() + 40,
                 qPrintable(rig.h.dialogs.messages()[0]));
        QVERIFY(!QFileInfo::exists(lost));
        // Cancelled: nothing written, nothing said.
        rig.command("ExportPicture1");
        QCOMPARE(rig.h.dialogs.messages().size(), 1);
    }

    // A graph window's recording as a workbook: every point as date-time and numbers, its
    // statistics as the window shows them; a target that cannot be made is named.
    void exportWorkbookOfAGraph()
    {
        Rig rig;
        rig.record(40);
        TfrmGraph *g = rig.realTime();
        rig.activate(g);
        g->showStatistics();
        const QString path = rig.folder.filePath("rt.xlsx");
        rig.h.dialogs.answerFile(path);
        rig.command("ExportWorkbook1");
        QCOMPARE(rig.h.dialogs.shown().back().kind, QString("save"));
        QCOMPARE(rig.h.dialogs.shown().back().text, rig.h.program->folders().data + "|Classeur Excel|*.xlsx");
        QVERIFY(rig.h.dialogs.messages().isEmpty());
        const ReadWorkbook book = readWorkbookBack(path);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.sheets[0].name, g->windowTitle());
        const ChartModel &m = g->model();
        int reached = 0;
        while (reached < m.pointCount() && m.getX(0, reached) != 0)
            ++reached;
        QVERIFY(reached >= 20);
        const QList<QStringList> &rows = book.sheets[0].rows;
        QCOMPARE(rows.size(), reached + 1);
        for (int p = 0; p < reached; ++p) {
            const QStringList &row = rows[p + 1];
            QVERIFY2(std::abs(cellDayCount(row[0]) - m.getX(0, p)) * kSecondsPerDay < 0.001, qPrintable(row[0]));
            for (int s = 0; s < 4; ++s) {
                const float y = m.getY(s, p);
                const QString expected = y == m.nullY() ? QString() : "n:" + QString::number(std::round(y * 10.0) / 10.0);
                const QString cell = row.value(1 + s);
                QVERIFY2(cell == expected || (cell.startsWith("n:") && cell.mid(2).toDouble() == expected.mid(2).toDouble()),
                         qPrintable(QString("point %1 T%2: %3 against %4").arg(p).arg(s + 1).arg(cell, expected)));
            }
        }
        const QList<QStringList> &facts = book.sheets[1].rows;
        const qsizetype head = facts.indexOf(QStringList{"s:Voie", "s:MAX", "s:MAX à", "s:MIN", "s:MIN à", "s:MOY"});
        QVERIFY(head > 0);
        QVERIFY(facts.contains(QStringList{"s:Nombre de mesures", QString("n:%1.0").arg(reached)}));
        for (int ch = 1; ch <= 4; ++ch) {
            QCOMPARE(facts[head + ch].value(0), QString("s:T%1").arg(ch));
            QCOMPARE(sameAsWindow(facts[head + ch], *g, ch), QString());
        }

        // A file that cannot be made is named with the system's reason; nothing is left.
        const QString lost = rig.folder.filePath("no such folder/rt.xlsx");
        rig.h.dialogs.answerFile(lost);
        rig.command("ExportWorkbook1");
        QCOMPARE(rig.h.dialogs.messages().size(), 1);
        QVERIFY2(rig.h.dialogs.messages()[0].startsWith("Impossible de créer le fichier " + lost + ".\n"),
                 qPrintable(rig.h.dialogs.messages()[0]));
        QVERIFY(!QFileInfo::exists(lost));
        // Cancelled: nothing written, nothing said.
        rig.command("ExportWorkbook1");
        QCOMPARE(rig.h.dialogs.messages().size(), 1);
    }

    // A table window's rows, read as the table-to-graph button reads them.
    void exportWorkbookOfATable()
    {
        Rig rig;
        QFile text(rig.folder.filePath("t.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // In the user's notation, as the program writes a table.
        const double day = toDayCount(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
        const auto line = [](double when, const QStringList &values) {
            return (QStringList{dateText(when), timeText(when)} + values).join('\t').toUtf8() + "\r\n";
        };
        text.write(line(day, {fixedText(21.5, 1), fixedText(22.0, 1), "OL", fixedText(24.0, 1)}));
        text.write(line(day + 2 / kSecondsPerDay, {fixedText(21.6, 1), fixedText(22.1, 1), fixedText(23.1, 1),
                                                   fixedText(24.1, 1)}));
        text.close();
        QWidget *list = rig.h.program->files().openSingleRecording(text.fileName());
        QVERIFY(list);
        rig.activate(list);
        const QString path = rig.folder.filePath("t.xlsx");
        rig.h.dialogs.answerFile(path);
        rig.command("ExportWorkbook1");
        QVERIFY2(rig.h.dialogs.messages().isEmpty(), qPrintable(rig.h.dialogs.messages().value(0)));
        const ReadWorkbook book = readWorkbookBack(path);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.sheets.value(0).name, QString("t.txt"));
        QCOMPARE(book.sheets[0].rows.mid(1), (QList<QStringList>{
                                                 {"d:2026-03-14 09:30:00.000", "n:21.5", "n:22.0", "", "n:24.0", "", "", "s:OL"},
                                                 {"d:2026-03-14 09:30:02.000", "n:21.6", "n:22.1", "n:23.1", "n:24.1"}}));
    }

    // The data logger window: the download's every data set as one workbook, a sheet each,
    // or the set it shows.
    void exportWorkbookOfTheDataSets()
    {
        Rig rig;
        rig.h.find<QToolButton>("btnDataLogger")->click();
        TfrmGraph *logger = rig.h.program->dataLogger().window();
        QVERIFY(logger);
        rig.activate(logger);
        const QString all = rig.folder.filePath("all.xlsx");
        rig.answerChoice(TfrmOpenSave::Sets);
        rig.h.dialogs.answerFile(all);
        rig.command("ExportWorkbook1");
        ReadWorkbook book = readWorkbookBack(all);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QStringList names;
        QList<qsizetype> rows;
        for (const ReadSheet &s : book.sheets) {
            names << s.name;
            rows << s.rows.size();
        }
        QCOMPARE(names, QStringList({"Jeu 1", "Jeu 2", "Jeu 3", "Informations"}));
        QCOMPARE(rows.mid(0, 3), (QList<qsizetype>{301, 481, 241}));
        QVERIFY(book.sheets[3].rows.contains(QStringList({"s:Type de thermocouple", "s:T"})));

        const QString one = rig.folder.filePath("one.xlsx");
        rig.answerChoice(TfrmOpenSave::SingleSet);
        rig.h.dialogs.answerFile(one);
        rig.command("ExportWorkbook1");
        book = readWorkbookBack(one);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.sheets[0].rows.size(), logger->model().pointCount() + 1);
        // Cancelled at the choice: no file asked for.
        const auto fileQuestions = [&] {
            return std::count_if(rig.h.dialogs.shown().begin(), rig.h.dialogs.shown().end(),
                                 [](const auto &s) { return s.kind == "save"; });
        };
        const auto asked = fileQuestions();
        rig.answerChoice(QDialog::Rejected);
        rig.command("ExportWorkbook1");
        QCOMPARE(fileQuestions(), asked);
    }

    // Export, Fit Y and the preview follow the active window, in the menu and on the
    // graph windows' tool bars; a button pressed in another graph window acts on that one.
    void commandsFollowTheActiveWindow()
    {
        Rig rig;
        const auto enabled = [&] {
            QStringList on;
            for (const char *name : {"ExportPicture1", "FitY1", "PrintPreview1", "OutputToGraph1", "ExportWorkbook1"})
                if (rig.h.action(name)->isEnabled())
                    on << name;
            return on;
        };
        rig.activate(rig.h.main->panel());
        QCOMPARE(enabled(), QStringList());
        TfrmGraph *rt = rig.realTime();
        QToolButton *fit = rt->findChild<QToolButton *>("btnFitY");
        QToolButton *exportButton = rt->findChild<QToolButton *>("btnExportPicture");
        QVERIFY(fit && exportButton && !fit->isEnabled() && !exportButton->isEnabled());
        rig.activate(rt);
        QCOMPARE(enabled(), QStringList({"ExportPicture1", "FitY1", "PrintPreview1", "ExportWorkbook1"}));
        QVERIFY(fit->isEnabled() && exportButton->isEnabled());
        QCOMPARE(exportButton->toolTip(), QString("Enregistrer le graphique en image (PNG, SVG, PDF)"));

        QFile csv(rig.folder.filePath("t.txt"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("14/03/2026\t09:30:00\t21.5\t22.0\t23.0\t24.0\r\n");
        csv.close();
        QWidget *list = rig.h.program->files().openSingleRecording(csv.fileName());
        QVERIFY(list);
        rig.activate(list);
        QCOMPARE(enabled(), QStringList({"PrintPreview1", "OutputToGraph1", "ExportWorkbook1"}));

        // The table turned into a graph: the real-time window's button fits the real-time
        // window, not the active one.
        rig.command("OutputToGraph1");
        TfrmGraph *single = rig.lastWindow<TfrmGraph>();
        QVERIFY(single && single != rt);
        rig.activate(single);
        ChartModel &m = rt->model();
        m.setPointCount(2);
        for (int s = 0; s < 4; ++s)
            for (int p = 0; p < 2; ++p) {
                m.setX(s, p, m.getMinX() + p / 86400.0);
                m.setY(s, p, 100 + s * 10 + p);
            }
        const QByteArray before = single->model().storeState();
        QTest::mouseClick(fit, Qt::LeftButton);
        QCOMPARE(rig.h.main->activeChild(), static_cast<QWidget *>(rt));
        // A little room beyond 100 … 101.
        QCOMPARE(m.band(0).minY, 99.8);
        QCOMPARE(m.band(0).maxY, 101.2);
        QCOMPARE(single->model().storeState(), before);

        for (QMdiSubWindow *w : rig.h.main->mdiArea()->subWindowList())
            w->close();
        QApplication::processEvents();
        QCOMPARE(enabled(), QStringList());
    }
};

QTEST_MAIN(TestFileCommands)
#include "test_filecommands.moc"
