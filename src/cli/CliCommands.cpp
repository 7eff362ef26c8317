// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliCommands.h"

#include "CliMeter.h"
#include "CliRecord.h"
#include "CliText.h"
#include "alarms/AlarmActions.h"
#include "core/DayCount.h"
#include "sim/SimulatedMeter.h"
#include "core/FileErrors.h"
#include "core/SafeFile.h"
#include "chart/ChartFile.h"
#include "files/TextLines.h"
#include "files/Workbook.h"
#include "chart/ChartModel.h"
#include "logger/CollectionFile.h"
#include "logger/DataLogger.h"
#include "logger/DataSetChart.h"
#include "logger/DataSetGrid.h"
#include "logger/MemoryImage.h"
#include "core/ProgramInfo.h"
#include "device/HidTransport.h"
#include "device/MeterScan.h"
#include "setup/MeterSetup.h"
#include "sim/SimulatedMeter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace qx::cli {

namespace {

// The tool's name is fixed here rather than taken from how it was started, so every error line and
// the "Try" hint begin with the same word.
const char *const kProgram = "qx736-cli";

// Maps a command to the word the user types for it. Command::None gives an empty string, which
// fail takes as the sign to leave the "command: " part out of a message.
QString commandName(Command c)
{
    switch (c) {
    case Command::Identify: return QStringLiteral("identify");
    case Command::Live: return QStringLiteral("live");
    case Command::Download: return QStringLiteral("download");
    case Command::List: return QStringLiteral("list");
    case Command::Export: return QStringLiteral("export");
    case Command::Info: return QStringLiteral("info");
    case Command::SetClock: return QStringLiteral("set-clock");
    case Command::SetInterval: return QStringLiteral("set-interval");
    case Command::Erase: return QStringLiteral("erase");
    case Command::Scan: return QStringLiteral("scan");
    case Command::Record: return QStringLiteral("record");
    case Command::None: break;
    }
    return QString();
}

// "qx736-cli: download: <message>" on standard error.
int fail(const Options &o, const QString &message, int exitCode = kExitFailed)
{
    const QString name = commandName(o.command);
    std::fprintf(stderr, "%s: %s%s\n", kProgram, name.isEmpty() ? "" : qPrintable(name + QStringLiteral(": ")),
                 qPrintable(message));
    // Only usage errors add the hint, naming the command when there is one. For example, a bad
    // export option prints "Try 'qx736-cli export --help'." and a bad first argument prints "Try
    // 'qx736-cli --help'."
    if (exitCode == kExitUsage)
        std::fprintf(stderr, "Try '%s %s--help'.\n", kProgram, name.isEmpty() ? "" : qPrintable(name + ' '));
    // The exit code comes back unchanged, so a caller can end with `return fail(...)` in one step.
    return exitCode;
}

// Appends the numeric code in parentheses to a readable message, e.g. "no data sets (code N)" for
// the parse code N.
QString withCode(const QString &text, int code) { return QStringLiteral("%1 (code %2)").arg(text).arg(code); }

// Converts to UTF-8 and flushes at once, so a line reaches its stream before the program goes on
// to wait for the meter.
void print(const QString &text, std::FILE *to = stdout)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fflush(to);
}

// Writes indented JSON with a trailing newline. Unlike print it does not flush; the process's
// normal exit flushes it.
void printJson(const QJsonObject &object) { std::fputs(QJsonDocument(object).toJson(QJsonDocument::Indented).constData(), stdout); }

// --- text out -------------------------------------------------------------------------

// Lines to standard output (no name, or "-") as they come, or to a file that appears only
// once complete.
bool writeLines(const QString &path, const TextLines &lines, const char *lineEnd, QString &error)
{
    // Lines are gathered into blocks of about 256 KiB before each write. A large export then makes
    // few write calls while its memory stays bounded.
    constexpr qsizetype kChunk = 256 * 1024;
    QByteArray buffer;
    // Standard output has no stop check and nothing to cancel. A short fwrite ends the loop, and
    // the ferror test below turns that into the error.
    if (path.isEmpty() || isStandardOutput(path)) {
        for (int i = 0; i < lines.count; ++i) {
            buffer += lines.line(i).toUtf8();
            buffer += lineEnd;
            // The last line always sends what is left, so a buffer smaller than kChunk is not kept
            // back. With zero lines nothing is written, and standard output still succeeds.
            if (buffer.size() >= kChunk || i == lines.count - 1) {
                if (std::fwrite(buffer.constData(), 1, std::size_t(buffer.size()), stdout) != std::size_t(buffer.size()))
                    break;
                buffer.clear();
            }
        }
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            error = QStringLiteral("cannot write to standard output");
            return false;
        }
        return true;
    }
    // Every way out of the file branch after open goes through either cancel or commit. These are
    // the two ends that decide whether the name appears.
    SafeFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot create %1: %2").arg(path, file.reason());
        return false;
    }
    for (int i = 0; i < lines.count; ++i) {
        // The stop request is checked before each line, so Ctrl-C during a long export drops the
        // partial file rather than leaving it under the name.
        if (stopRequested()) {
            file.cancel();
            error = QStringLiteral("stopped; %1 not written").arg(path);
            return false;
        }
        buffer += lines.line(i).toUtf8();
        buffer += lineEnd;
        if (buffer.size() >= kChunk || i == lines.count - 1) {
            if (file.write(buffer) != buffer.size())
                break; // the commit tells why
            buffer.clear();
        }
    }
    // Commit is reached with zero lines too, which produces an empty file.
    if (!file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.reason());
        return false;
    }
    return true;
}

// A file written elsewhere, copied to standard output (a workbook or a collection asked
// for with "-").
bool copyToStandardOutput(const QString &path, QString &error)
{
    // Copies in 256 KiB chunks. An empty read before the end, or a short fwrite, stops the loop;
    // the atEnd test below turns either one into a failure.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    constexpr qint64 kChunk = 256 * 1024;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty() || std::fwrite(chunk.constData(), 1, std::size_t(chunk.size()), stdout) != std::size_t(chunk.size()))
            break;
    }
    if (!file.atEnd() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        error = QStringLiteral("cannot write to standard output");
        return false;
    }
    return true;
}

// The workbook's words as the tool writes them: English, like the rest of its output.
WorkbookLabels workbookLabels()
{
    WorkbookLabels l;
    l.time = QStringLiteral("Date and time");
    l.status = QStringLiteral("%1 status");
    l.factsSheet = QStringLiteral("Information");
    l.serial = QStringLiteral("Serial number");
    l.start = QStringLiteral("Start");
    l.interval = QStringLiteral("Interval (s)");
    l.count = QStringLiteral("Samples");
    l.unit = QStringLiteral("Unit as recorded");
    l.thermocouple = QStringLiteral("Thermocouple type");
    l.channel = QStringLiteral("Channel");
    l.maximum = QStringLiteral("MAX");
    l.maximumTime = QStringLiteral("MAX at");
    l.minimum = QStringLiteral("MIN");
    l.minimumTime = QStringLiteral("MIN at");
    l.average = QStringLiteral("AVG");
    l.annotations = QStringLiteral("Annotations");
    l.annotationTime = QStringLiteral("Time");
    l.annotationText = QStringLiteral("Text");
    return l;
}

// The workbook under `path` ("-": standard output, through a temporary folder). Nothing
// appears under the name unless it is complete.
bool writeWorkbookTo(const QString &path, const std::vector<WorkbookRecording> &recordings, QString &error)
{
    // The folder is made in every case but used only for "-". It and the workbook in it are
    // removed when `scratch` goes out of scope, which is after the copy has been sent to standard
    // output.
    QTemporaryDir scratch;
    const bool toOutput = isStandardOutput(path);
    // Only the standard-output route needs the folder, so failing to create it is an error only
    // there.
    if (toOutput && !scratch.isValid()) {
        error = QStringLiteral("cannot create a temporary folder: %1").arg(scratch.errorString());
        return false;
    }
    const QString target = toOutput ? scratch.filePath(QStringLiteral("out.xlsx")) : path;
    // The date-times in the user's notation: that is who opens the workbook.
    const WorkbookResult r = writeWorkbook(target, recordings, workbookLabels(), QLocale::system());
    if (!r.ok()) {
        // The message names `path`, not `target`, so with "-" the user sees "-" rather than the
        // scratch file. CannotCreate means the target could not be opened; any other failure adds
        // "nothing written".
        error = r.status == WorkbookResult::CannotCreate
                    ? QStringLiteral("cannot create %1: %2").arg(path, r.reason)
                    : QStringLiteral("cannot write %1: %2; nothing written").arg(path, r.reason);
        return false;
    }
    // For a named file the work is already done. For "-" the finished workbook is copied out, and
    // a copy error lands in `error`.
    return !toOutput || copyToStandardOutput(target, error);
}

// Every data set of the store, a sheet each.
bool writeStoreWorkbook(const QString &path, const DataSetStore &store, const QString &serial, QString &error)
{
    // One chart per data set, sized before the loop and never grown inside it. Each chart
    // therefore keeps one address while the recordings that were built from it are written;
    // exportFile shows a recording pointing at its chart.
    std::vector<ChartModel> charts(std::size_t(store.count()));
    std::vector<WorkbookRecording> recordings;
    for (int n = 0; n < store.count(); ++n) {
        // Sheets are named from 1, so set n becomes "Set n+1", the same numbering that list and
        // --set use.
        recordings.push_back(dataSetRecording(store, n, charts[std::size_t(n)], QStringLiteral("Set %1").arg(n + 1)));
        // Every sheet gets the same serial, which is empty when the meter did not report one.
        recordings.back().serial = serial;
    }
    return writeWorkbookTo(path, recordings, error);
}

// --- reading files ----------------------------------------------------------------------

QString collectionReadText(CollectionRead r)
{
    // Ok maps to an empty string. Callers only ask for the text of a failed read.
    switch (r) {
    case CollectionRead::Ok: break;
    case CollectionRead::CannotOpen: return QStringLiteral("cannot open it (or it is not a regular file)");
    case CollectionRead::Empty: return QStringLiteral("it is empty");
    case CollectionRead::TooLarge:
        return QStringLiteral("it is larger than any meter memory (%1 bytes)").arg(kMaxCollectionSize);
    case CollectionRead::ReadError: return QStringLiteral("it could not be read");
    }
    return QString();
}

QString parseText(int code)
{
    // Any code other than these two reads "not a memory image", with the code itself appended so
    // the cases can still be told apart.
    if (code == kParseNoDataSets)
        return withCode(QStringLiteral("no data sets"), code);
    if (code == kParseTooManySets)
        return withCode(QStringLiteral("more than 4000 data sets announced"), code);
    return withCode(QStringLiteral("not a memory image"), code);
}

// Reads and parses a collection into `store`.
bool loadCollection(const QString &path, DataSetStore &store, QString &error)
{
    // Reading and parsing are separate stages. Each stage's failure is prefixed with the path,
    // e.g. "x.ch4: it is empty".
    MemoryImage image;
    const CollectionRead read = readCollectionFile(path, image);
    if (read != CollectionRead::Ok) {
        error = QStringLiteral("%1: %2").arg(path, collectionReadText(read));
        return false;
    }
    const int code = store.parse(image, QDateTime::currentDateTime());
    if (code != kParseOk) {
        error = QStringLiteral("%1: %2").arg(path, parseText(code));
        return false;
    }
    return true;
}

// Lists every data set of a collection, numbered from 1 as --set expects, either as a JSON array
// or as a fixed-width table.
int listCollection(const Options &o)
{
    DataSetStore store;
    QString error;
    if (!loadCollection(o.file, store, error))
        return fail(o, error);
    if (o.json) {
        QJsonArray sets;
        for (int n = 0; n < store.count(); ++n) {
            const DataSet &s = *store.dataSet(n);
            sets.append(QJsonObject{{"set", n + 1},
                                    {"start", isoTimeWithOffset(s.startTime)},
                                    {"interval", s.intervalText()},
                                    {"interval_seconds", s.intervalSeconds},
                                    {"count", s.recordCount},
                                    {"unit", unitLetter(s.unitFlag)},
                                    {"type", s.thermocoupleLetter()}});
        }
        // The array goes out whole and unflushed; the normal process exit flushes it.
        std::fputs(QJsonDocument(sets).toJson(QJsonDocument::Indented).constData(), stdout);
        return kExitOk;
    }
    QString out = QStringLiteral("set  start                interval  count  unit  type\n");
    for (int n = 0; n < store.count(); ++n) {
        const DataSet &s = *store.dataSet(n);
        // Negative field widths left-align each value and pad it to the width of its header
        // column. For example, set 3 becomes "3" plus four spaces under "set  ", and the start
        // column is 21 characters wide like "start" and its spaces. The last column is not padded.
        out += QStringLiteral("%1%2%3%4%5%6\n")
                   .arg(QString::number(n + 1), -5)
                   .arg(isoTime(s.startTime), -21)
                   .arg(s.intervalText(), -10)
                   .arg(QString::number(s.recordCount), -7)
                   .arg(unitLetter(s.unitFlag), -6)
                   .arg(s.thermocoupleLetter());
    }
    print(out);
    return kExitOk;
}

int exportFile(const Options &o)
{
    // The suffix alone decides the kind, compared case-insensitively, so "A.CH4" counts as a
    // collection. Any other suffix is a usage error before any file is read.
    const QString suffix = QFileInfo(o.file).suffix().toLower();
    const bool collection = suffix == QLatin1String("ch4");
    if (!collection && suffix != QLatin1String("ghf"))
        return fail(o, QStringLiteral("%1 is neither a collection (.ch4) nor a graph file (.ghf)").arg(o.file), kExitUsage);
    // A set of 0 means --set was not given.
    if (collection && o.set == 0)
        return fail(o, QStringLiteral("a collection needs --set N"), kExitUsage);
    if (!collection && o.set != 0)
        return fail(o, QStringLiteral("--set is for a collection (.ch4)"), kExitUsage);

    DataSetStore store;
    ChartModel chart;
    QString error;
    if (collection) {
        if (!loadCollection(o.file, store, error))
            return fail(o, error);
        // The user's set number is 1-based, and o.set - 1 indexes the store below. Here it is only
        // checked against the store's size.
        if (o.set > store.count())
            return fail(o, QStringLiteral("%1 holds %2 data sets, there is no set %3").arg(o.file).arg(store.count()).arg(o.set),
                        kExitUsage);
    } else {
        // The file is probed first so that a missing, unreadable or non-regular file gets a plain
        // message. Only a file that opens reaches the graph loader and its reason text.
        QFile probe(o.file);
        if (existsButNotRegularFile(o.file) || !probe.open(QIODevice::ReadOnly))
            return fail(o, QStringLiteral("cannot open %1 (or it is not a regular file)").arg(o.file));
        probe.close();
        QString reason;
        // Both `error` and `reason` are filled by the loader; only `reason` is shown to the user.
        if (!loadChartFile(chart, o.file, &error, &reason))
            return fail(o, QStringLiteral("%1 is not a graph file the program can read: %2").arg(o.file, reason));
    }

    // For a workbook, a collection set becomes a recording with its own chart. A graph file
    // becomes one sheet named after the file without its last suffix, e.g. "run.2.ghf" gives
    // "run.2".
    if (o.format == TextFormat::Xlsx) {
        WorkbookRecording r;
        if (collection) {
            r = dataSetRecording(store, o.set - 1, chart, QStringLiteral("Set %1").arg(o.set));
        } else {
            r.sheet = QFileInfo(o.file).completeBaseName();
            r.chart = &chart;
        }
        if (!writeWorkbookTo(o.output, {r}, error))
            return fail(o, error);
        return kExitOk;
    }

    TextLines lines;
    const char *lineEnd = "\n";
    if (o.locale) {
        // The program's own lines, in the user's notation, with its line end.
        QLocale::setDefault(QLocale::system());
        if (collection)
            fillChartWithDataSet(store, o.set - 1, chart);
        // The writer is held by a shared pointer and captured by the lambda, so it lives as long
        // as `lines` does, past this block's scope.
        auto writer = std::make_shared<GraphTextLines>(chart, separator(o.format));
        int points = 0;
        // Counts points from the start while series 0's X is non-zero; the first zero X ends the
        // export. For example, X values 5, 6, 0, 7 give two lines.
        while (points < chart.pointCount() && chart.getX(0, points) != 0)
            ++points;
        lines = {points, [writer](int i) { return writer->line(i); }};
        lineEnd = "\r\n";
    } else {
        // Without --locale, the machine-readable lines are used, with '.' decimals from the C
        // locale and a plain "\n" line end.
        lines = collection ? dataSetLines(store, o.set - 1, o.format) : chartLines(chart, o.format);
    }
    if (!writeLines(o.output, lines, lineEnd, error))
        return fail(o, error);
    return kExitOk;
}

// --- the meter ------------------------------------------------------------------------

QString downloadText(int code)
{
    // Every code gets a sentence, unknown ones a generic one, and the code is always appended so
    // two failures with the same text can still be told apart.
    QString text;
    switch (code) {
    case kSelectOpenFailed: text = QStringLiteral("the meter could not be opened"); break;
    case kSelectTimeoutsFailed: text = QStringLiteral("the meter's time-outs could not be set"); break;
    case kSelectWriteFailed: text = QStringLiteral("the first block could not be asked for"); break;
    case kSelectNoReply: text = QStringLiteral("the meter did not answer the first block selection"); break;
    case kSelectBadMarks: text = QStringLiteral("the meter's answer to the first block selection was garbled"); break;
    case kDownloadWriteFailed: text = QStringLiteral("a block could not be asked for"); break;
    case kDownloadEndFailed: text = QStringLiteral("the end of the read-out could not be sent"); break;
    case kResumeSelectFailed: text = QStringLiteral("the meter stopped answering: resuming, the block could not be selected"); break;
    case kResumeWriteFailed: text = QStringLiteral("the meter stopped answering: resuming, a block could not be asked for"); break;
    case kResumeReadFailed: text = QStringLiteral("the meter stopped answering: resuming, a block did not arrive"); break;
    case kParseNoDataSets: text = QStringLiteral("no data sets are recorded in the meter"); break;
    case kParseTooManySets: text = QStringLiteral("the memory announces more than 4000 data sets"); break;
    default: text = QStringLiteral("the download failed"); break;
    }
    return withCode(text, code);
}

// A bar on standard error while the blocks come, when that is a terminal.
class ProgressBar final : public Progress {
public:
    // Decided once: the bar is drawn only when standard error is a terminal, so redirected error
    // output gets no carriage-return lines.
    ProgressBar() : m_on(::isatty(STDERR_FILENO) == 1) {}
    void begin(int targetLength) override
    {
        m_target = targetLength;
        step(0);
    }
    bool step(int received) override
    {
        // A target of 0 or less draws nothing, which also keeps the divisions below from dividing
        // by zero. This method always returns true.
        if (!m_on || m_target <= 0)
            return true;
        constexpr int kWidth = 40;
        // The products are taken in 64 bits so received × 100 cannot overflow int. Example: with a
        // target of 2000 and 500 received, percent is 25 and filled is 500 × 40 / 2000 = 10 '#'
        // followed by 30 '.'.
        const int percent = int(qint64(received) * 100 / m_target);
        // The bar is redrawn only when the whole percent changes. Received 0 is the exception and
        // always draws, which is how begin shows an empty bar.
        if (percent == m_shown && received != 0)
            return true;
        m_shown = percent;
        const int filled = int(qint64(received) * kWidth / m_target);
        const std::string bar = std::string(std::size_t(filled), '#') + std::string(std::size_t(kWidth - filled), '.');
        std::fprintf(stderr, "\rdownload [%s] %3d%%  %d / %d bytes", bar.c_str(), percent, received, m_target);
        std::fflush(stderr);
        return true;
    }
    void end() override
    {
        // The closing newline is written only when a bar could have been drawn, so a redirected
        // run gets no stray empty line.
        if (m_on && m_target > 0)
            std::fputs("\n", stderr);
    }

private:
    bool m_on;
    int m_target = 0;
    // Starts at −1 so the first step always differs from it.
    int m_shown = -1;
};

// The meter's serial number for the workbook's facts; empty when the meter does not tell.
QString meterSerial(Meter &meter)
{
    const std::optional<MeterInfoTexts> information = meter.information();
    // An empty string stands for "not known", and the workbook receives it as such.
    return information ? information->serialNumber : QString();
}

int download(const Options &o, Meter &meter)
{
    // The load keeps its working copy where the program would; here nothing reads it, so
    // it goes in a folder of its own, which outlives the logger holding the copy's lock.
    QTemporaryDir work;
    // The folder outlives `logger` because it is declared first, and locals are destroyed in
    // reverse order.
    if (!work.isValid())
        return fail(o, QStringLiteral("cannot create a temporary folder: %1").arg(work.errorString()));
    DataSetStore store;
    DataLogger logger(meter.session(), store);
    logger.setDataFolder(work.path() + QLatin1Char('/'));
    ProgressBar bar;
    logger.setDownloadObserver(&bar);

    // beginLoad refuses when the link is in use. The recording state is read only to give the more
    // specific of the two messages.
    const LoadStart start = logger.beginLoad();
    if (!start.started) {
        if (meter.session().liveState().loggerRecording)
            return fail(o, QStringLiteral("the meter is recording; stop its recording before downloading"));
        return fail(o, QStringLiteral("the meter link is busy"));
    }
    const LoadResult result = logger.finishLoad();
    // endLoad runs right after finishLoad, before any check of the result or of a stop, so the
    // load is ended on every path.
    logger.endLoad();
    // A stop is checked after the load but before the result, so an interrupted download writes
    // nothing even if it reports success.
    if (stopRequested())
        return fail(o, QStringLiteral("stopped; nothing written"));
    if (result.code != kDownloadOk)
        return fail(o, downloadText(result.code));
    // The collection is written from the image in memory: the working copy may be missing.

    QString error;
    // With "-" the collection goes to standard output, and what the tool tells to standard
    // error.
    const bool collectionOut = isStandardOutput(o.output);
    const auto tell = [collectionOut](const QString &text) {
        if (collectionOut)
            std::fputs(text.toUtf8().constData(), stderr);
        else
            print(text);
    };
    // With "-" the collection is first saved as a real file in the work folder and then copied
    // out. Saving always goes through a path.
    const QString collectionPath = collectionOut ? work.filePath(QStringLiteral("collection.ch4")) : o.output;
    if (!logger.saveCollection(collectionPath, &error))
        return fail(o, QStringLiteral("cannot write %1: %2").arg(o.output, error));
    if (collectionOut && !copyToStandardOutput(collectionPath, error))
        return fail(o, error);
    // The summary names the output as given, so with "-" it reads "-: 3 data sets" on standard
    // error.
    tell(QStringLiteral("%1: %2 data sets\n").arg(o.output).arg(store.count()));
    if (!o.workbook.isEmpty()) {
        if (!writeStoreWorkbook(o.workbook, store, meterSerial(meter), error))
            return fail(o, error);
        // When the workbook went to standard output, its summary line is left out. If the
        // collection went to a file, tell would print that line to standard output and mix it into
        // the workbook's bytes.
        if (!isStandardOutput(o.workbook))
            tell(QStringLiteral("%1: %2 sheets of data sets\n").arg(o.workbook).arg(store.count()));
    }
    if (o.csvFolder.isEmpty())
        return kExitOk;
    // mkpath also creates missing parent folders, and succeeds when the folder already exists.
    if (!QDir().mkpath(o.csvFolder))
        return fail(o, QStringLiteral("cannot create the folder %1").arg(o.csvFolder));
    for (int n = 0; n < store.count(); ++n) {
        // Each set gets its own file, set1.csv, set2.csv and so on, numbered from 1 like the
        // sheets. The first failure stops the loop, and files already written stay in place.
        const QString path = QDir(o.csvFolder).filePath(QStringLiteral("set%1.csv").arg(n + 1));
        if (!writeLines(path, dataSetLines(store, n, TextFormat::Csv), "\n", error))
            return fail(o, error);
        tell(QStringLiteral("%1: %2 records\n").arg(path).arg(store.dataSet(n)->recordCount));
    }
    return kExitOk;
}

int live(const Options &o, Meter &meter)
{
    MeterSession &session = meter.session();
    std::FILE *out = stdout;
    std::FILE *file = nullptr;
    // Without a named file, lines go to standard output. A named file is opened with "w", so an
    // existing file is truncated before the first sample.
    if (!o.output.isEmpty() && !isStandardOutput(o.output)) {
        file = std::fopen(QFile::encodeName(o.output).constData(), "w");
        if (!file)
            return fail(o, QStringLiteral("cannot create %1: %2").arg(o.output, systemReason(errno)));
        out = file;
    }
    bool writeFailed = false;
    int writeErrno = 0;
    // Each line goes out whole, so whatever ends the run leaves only complete lines.
    const auto writeLine = [&](const QString &text) {
        const QByteArray line = text.toUtf8() + '\n';
        // errno is cleared so that a failure reports the error from this write and not a leftover
        // one.
        errno = 0;
        if (std::fwrite(line.constData(), 1, std::size_t(line.size()), out) != std::size_t(line.size()) ||
            std::fflush(out) != 0) {
            writeFailed = true;
            writeErrno = errno;
        }
    };
    // The header goes out before sampling starts, so even a run that gets no samples leaves a CSV
    // with its header.
    writeLine(headerLine(TextFormat::Csv));

    int count = 0;
    bool lost = false;
    // Each sample is written as it arrives and counted. The count is what the loop below compares
    // with --samples.
    QObject::connect(&session, &MeterSession::liveSample, &session, [&](const LiveSample &sample) {
        writeLine(machineLine(liveRow(sample), TextFormat::Csv));
        ++count;
    });
    // The rules the program runs, on every reading; what they say goes to standard error.
    bool alarmed = false;
    AlarmMonitor monitor(session);
    monitor.setRules(o.alarms);
    QObject::connect(&monitor, &AlarmMonitor::alarm, &session, [&](AlarmNotice n) {
        n.fahrenheit = false; // the tool speaks °C, as its rules do
        const QString value = n.valueText(false);
        print(QStringLiteral("%1 %2 %3%4\n")
                  .arg(fromDayCount(n.event.time).toString(Qt::ISODate),
                       n.event.entered ? QStringLiteral("alarm") : QStringLiteral("normal"), n.ruleText(),
                       value.isEmpty() ? QString() : QStringLiteral(": ") + value),
              stderr);
        // Only entering an alarm sets `alarmed` and runs --on-alarm. A return to normal is printed
        // and nothing more.
        if (!n.event.entered)
            return;
        alarmed = true;
        QString why;
        // Failing to start the alarm command is reported but does not end the run.
        if (!o.onAlarm.isEmpty() && !startAlarmCommand(o.onAlarm, n, &why))
            print(QStringLiteral("qx736-cli: --on-alarm: %1\n").arg(why), stderr);
    });
    QObject::connect(&session, &MeterSession::connectionChanged, &session, [&](bool connected) { lost = !connected; });
    // The rate is set before sampling is switched on and the timer started, so the first reading
    // already uses the requested interval.
    session.setRealTimeRate(o.intervalSeconds);
    session.setSampling(true);
    session.mainTimer().start();
    constexpr int kLoopMs = 50;
    // pumpWait runs the session's timers and signals for up to 50 ms between checks. The loop ends
    // on a stop, a lost link, a failed write, the requested sample count (0 means no limit), or an
    // alarm with --exit-on-alarm. For example, --samples 10 ends after the tenth line.
    while (!stopRequested() && !lost && !writeFailed && (o.samples == 0 || count < o.samples) &&
           !(alarmed && o.exitOnAlarm))
        meter.clock().pumpWait(kLoopMs);
    session.mainTimer().stop();
    session.setSampling(false);
    meter.device().closeDevice();
    errno = 0;
    // fclose flushes what is still buffered, so it can be the first place a write fails.
    const bool closed = !file || std::fclose(file) == 0;
    // The errno from fclose is kept only when no write failed earlier, so the first error found is
    // the one reported.
    if (!closed && !writeFailed)
        writeErrno = errno;
    if (writeFailed || !closed) {
        // A full disk may not say so before the last flush.
        const QString reason = systemReason(writeErrno != 0 ? writeErrno : EIO);
        return fail(o, !file ? QStringLiteral("cannot write to standard output: %1").arg(reason)
                                          : QStringLiteral("cannot write %1: %2").arg(o.output, reason));
    }
    // Write errors take precedence over the alarm exit code, and the alarm exit takes precedence
    // over a lost link.
    if (alarmed && o.exitOnAlarm)
        return kExitAlarm;
    if (lost)
        return fail(o, QStringLiteral("the meter stopped answering"));
    return kExitOk;
}

int setupFailure(const Options &o, const SetupResult &r)
{
    // A stop is tested first, so Ctrl-C during an exchange reads "stopped" rather than a meter
    // failure.
    if (stopRequested())
        return fail(o, QStringLiteral("stopped"));
    if (r.status == SetupStatus::LinkBusy)
        return fail(o, QStringLiteral("the meter link is busy"));
    const QString text = QStringLiteral("the meter did not carry out the command");
    // A code of 0 means the result carries no code, and the message is left without one.
    return fail(o, r.code != 0 ? withCode(text, r.code) : text);
}

int identify(const Options &o, Meter &meter)
{
    // The model digits come from the meter object before the information exchange. Only firmware
    // and serial come from readInformation.
    const QString model = meter.modelDigits();
    SetupAnswers answers;
    MeterSetup setup(meter.session(), answers);
    const SetupResult r = setup.readInformation();
    if (!r.ok() || !r.information)
        return setupFailure(o, r);
    if (o.json)
        printJson(QJsonObject{{"model", model}, {"firmware", r.information->version}, {"serial", r.information->serialNumber}});
    else
        print(QStringLiteral("model: %1\nfirmware: %2\nserial: %3\n").arg(model, r.information->version, r.information->serialNumber));
    return kExitOk;
}

int info(const Options &o, Meter &meter)
{
    SetupAnswers answers;
    MeterSetup setup(meter.session(), answers);
    const SetupResult r = setup.readInformation();
    if (!r.ok() || !r.information)
        return setupFailure(o, r);
    const MeterInfoTexts &t = *r.information;
    // The labels of the setup window's information group, and the key of each in JSON.
    const std::pair<const char *, const char *> labels[] = {
        {"FirmWare Version:", "firmware"}, {"Meter Time:", "meter_time"}, {"Recording Interval:", "interval"},
        {"Data Sets In Memory:", "data_sets"}, {"Memory Available:", "memory_available"}, {"SN:", "serial"},
        {"ALARM:", "alarm"}, {"Hi:", "high"}, {"Lo:", "low"}, {"Thermo Type:", "thermocouple"},
        {"T1-T2:", "t1_minus_t2"}, {"T1 offset:", "t1_offset"}, {"T2 offset:", "t2_offset"},
        {"T3 offset:", "t3_offset"}, {"T4 offset:", "t4_offset"}, {"time to off:", "power_off"}};
    const QString values[] = {t.version,    t.meterTime,  t.interval,   t.dataSets,   t.memoryAvailable, t.serialNumber,
                              t.alarm,      t.high,       t.low,        t.thermoType, t.t1MinusT2,       t.offsets[0],
                              t.offsets[1], t.offsets[2], t.offsets[3], t.powerOff};
    static_assert(std::size(labels) == std::size(values));
    QString out;
    QJsonObject json;
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        out += QStringLiteral("%1 %2\n").arg(QString::fromUtf8(labels[i].first), values[i]);
        // QJsonObject keeps its keys sorted, so the JSON lists the fields alphabetically, not in
        // the order of the text output.
        json.insert(QLatin1String(labels[i].second), values[i]);
    }
    if (o.json)
        printJson(json);
    else
        print(out);
    return kExitOk;
}

int setupCommand(const Options &o, Meter &meter)
{
    SetupAnswers answers;
    // "1:30" gives minutes "1" and seconds "30". Anything without exactly one colon leaves the
    // answers empty, which is what set-clock and erase use. meterCommand has already checked the
    // format for set-interval.
    const QStringList mmss = o.interval.split(QLatin1Char(':'));
    if (mmss.size() == 2) {
        answers.minutes = mmss[0];
        answers.seconds = mmss[1];
    }
    MeterSetup setup(meter.session(), answers);
    SetupResult r;
    switch (o.command) {
    case Command::SetClock: r = setup.setClock(); break;
    case Command::SetInterval: r = setup.setInterval(); break;
    case Command::Erase: r = setup.erase(); break;
    // Any other command returns the usage code here without printing a message.
    default: return kExitUsage;
    }
    if (!r.ok())
        return setupFailure(o, r);
    if (o.command == Command::SetClock)
        print(QStringLiteral("meter clock set to %1\n").arg(meter.clock().now().toString(Qt::ISODate)));
    else if (o.command == Command::SetInterval)
        print(QStringLiteral("recording interval set to %1\n").arg(o.interval));
    else
        print(QStringLiteral("logger memory erased\n"));
    return kExitOk;
}

// --- scan --------------------------------------------------------------------------------

// The firmware version of a meter, read as `identify` reads it; empty when it does not answer.
QString readFirmware(DeviceAccess &device, Clock &clock)
{
    MeterSession session(device, clock);
    // Up to three ticks, waiting only between tries and not before the first. The loop stops early
    // once the session connects or a stop is requested.
    for (int i = 0; i < 3 && !session.connected() && !stopRequested(); ++i) {
        if (i > 0)
            clock.pumpWait(kPollIntervalDisconnectedMs);
        session.tick();
    }
    if (!session.connected())
        return QString();
    SetupAnswers answers;
    MeterSetup setup(session, answers);
    const SetupResult r = setup.readInformation();
    // Both a failed exchange and a missing information block give an empty string, which the scan
    // shows as "-".
    return r.ok() && r.information ? r.information->version : QString();
}

// How a scanned meter can be had, in the scan's words.
QString accessText(const OpenProblem &p)
{
    switch (p.kind) {
    case OpenProblem::None: return QStringLiteral("free");
    case OpenProblem::Busy:
        // The pid appears only when it is positive; otherwise the holder is left unnamed.
        return p.holderPid > 0 ? QStringLiteral("busy (held by pid %1)").arg(p.holderPid)
                               : QStringLiteral("busy (held by another program)");
    case OpenProblem::NotPermitted: return QStringLiteral("not permitted (%1)").arg(systemErrorText(p.systemError));
    case OpenProblem::Absent: return QStringLiteral("gone");
    case OpenProblem::Failed: break;
    }
    // Failed, and any kind not listed above, falls through to "cannot be opened", with the
    // system's reason in parentheses.
    return QStringLiteral("cannot be opened (%1)").arg(systemErrorText(p.systemError));
}

} // namespace

QString scanText(const std::vector<ScannedMeter> &meters)
{
    // Empty fields are printed as "-", so every row keeps four tab-separated columns, e.g. a meter
    // whose serial could not be read shows "-" in the second column.
    const auto field = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    QString out = QStringLiteral("node\tserial\tfirmware\taccess\n");
    for (const ScannedMeter &m : meters)
        out += QStringLiteral("%1\t%2\t%3\t%4\n").arg(field(m.path), field(m.serial), field(m.firmware), accessText(m.problem));
    return out;
}

// The same as one JSON array, an object per meter; access says "free", "busy", "not
// permitted", "gone" or "cannot be opened", with the holder's pid or the reason beside it.
QByteArray scanJson(const std::vector<ScannedMeter> &meters)
{
    QJsonArray list;
    for (const ScannedMeter &m : meters) {
        // Unlike the text form, empty strings stay empty JSON strings here, not "-".
        QJsonObject o{{"node", m.path}, {"serial", m.serial}, {"firmware", m.firmware}};
        const OpenProblem &p = m.problem;
        switch (p.kind) {
        case OpenProblem::None: o.insert("access", "free"); break;
        case OpenProblem::Busy:
            o.insert("access", "busy");
            if (p.holderPid > 0)
                o.insert("holder_pid", qint64(p.holderPid));
            break;
        case OpenProblem::NotPermitted: o.insert("access", "not permitted"); break;
        case OpenProblem::Absent: o.insert("access", "gone"); break;
        case OpenProblem::Failed: o.insert("access", "cannot be opened"); break;
        }
        // A reason is added only for the two kinds that carry a system error. holder_pid appears
        // only for a busy meter whose holder is known.
        if (p.kind == OpenProblem::NotPermitted || p.kind == OpenProblem::Failed)
            o.insert("reason", systemErrorText(p.systemError));
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

namespace {

int scan(const Options &o)
{
    std::vector<ScannedMeter> meters;
    // Virtual time applies only to the simulated meter. Real hardware always runs on the system
    // clock.
    const bool virtualTime = o.simulate && qEnvironmentVariableIntValue("QX_SIM_VIRTUAL_TIME") == 1;
    std::unique_ptr<Clock> base;
    if (virtualTime)
        base = std::make_unique<VirtualClock>();
    else
        base = std::make_unique<SystemClock>();
    // `base` is declared first, so it outlives the StoppableClock that wraps it.
    StoppableClock clock(*base);
    if (o.simulate) {
        // The built-in meter, listed as a program started with --simulate sees it.
        Meter meter(true, o.trace, virtualTime);
        QString error;
        if (!meter.acquire(error))
            return fail(o, error);
        ScannedMeter m;
        m.path = QStringLiteral("simulated");
        m.serial = readMeterSerial(meter.device());
        m.firmware = readFirmware(meter.device(), meter.clock());
        meters.push_back(m);
    } else {
        HidapiTransport transport;
        // scanMeters gets the firmware reader as a callback, so each device it reads goes through
        // the same readInformation exchange that identify uses.
        meters = scanMeters(transport, [&](DeviceAccess &device) { return readFirmware(device, clock); });
    }
    // A stop is tested before the empty list, so Ctrl-C during a scan reads "stopped" rather than
    // "no QX736 meter is attached".
    if (stopRequested())
        return fail(o, QStringLiteral("stopped"));
    if (meters.empty())
        return fail(o, QStringLiteral("no QX736 meter is attached"));
    if (o.json)
        std::fputs(scanJson(meters).constData(), stdout);
    else
        print(scanText(meters));
    return kExitOk;
}

int meterCommand(const Options &o)
{
    // Checked before the meter is touched.
    if (o.command == Command::Erase && !o.yes)
        return fail(o, QStringLiteral("erase deletes every recording in the meter; add --yes to do it"), kExitUsage);
    if (o.command == Command::SetInterval) {
        const QStringList mmss = o.interval.split(QLatin1Char(':'));
        // This is the same split as in setupCommand. Checking it here means a bad interval exits
        // with the usage code before any link is opened.
        if (mmss.size() != 2 || !intervalFromTexts(mmss[0], mmss[1]))
            return fail(o, QStringLiteral("the interval is MM:SS, minutes and seconds each 0 to 60, not both 0"),
                        kExitUsage);
    }

    // For tests: QX_SIM_VIRTUAL_TIME=1 runs the simulated meter in virtual time, so what
    // it measures and when is the same on every run, and waits take no time.
    const bool virtualTime = o.simulate && qEnvironmentVariableIntValue("QX_SIM_VIRTUAL_TIME") == 1;
    Meter meter(o.simulate, o.trace, virtualTime, MeterChoice::fromArgument(o.device));
    // The serial override is applied only when the meter is the simulated one; with hardware it is
    // ignored.
    if (!o.simulateSerial.isEmpty() && meter.simulated())
        meter.simulated()->setSerialNumber(o.simulateSerial.toStdString());
    QString error;
    // The profile is loaded before the meter is acquired. A load failure exits with the loader's
    // message.
    if (!o.simulateProfile.isEmpty()) {
        std::optional<SimProfile> profile = SimProfile::load(o.simulateProfile, &error);
        if (!profile)
            return fail(o, error);
        meter.simulated()->setProfile(std::move(profile));
    }
    if (!meter.acquire(error))
        return fail(o, error);
    // Download, live and record pass true to connect; every other meter command passes false.
    const bool liveState = o.command == Command::Download || o.command == Command::Live || o.command == Command::Record;
    if (!meter.connect(liveState, error))
        return fail(o, error);
    switch (o.command) {
    case Command::Identify: return identify(o, meter);
    case Command::Live: return live(o, meter);
    case Command::Download: return download(o, meter);
    case Command::Info: return info(o, meter);
    case Command::Record: return record(o, meter);
    // set-clock, set-interval and erase all land here; setupCommand chooses among them again.
    default: return setupCommand(o, meter);
    }
}

} // namespace

int run(const Options &o)
{
    // --help and --version are handled before the options are checked, so they work even alongside
    // invalid arguments.
    if (o.help) {
        print(helpText(o.command));
        return kExitOk;
    }
    if (o.version) {
        print(versionText(QStringLiteral("qx736-cli")));
        return kExitOk;
    }
    if (!o.ok())
        return fail(o, o.error, kExitUsage);
    // Ctrl-C ends a command at its next step, so no file is left half-written.
    catchStopSignals();
    // Machine-readable by default: '.' decimal points whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    // Scan opens meters its own way and comes first. After the other meter commands and list, any
    // command that is left is export.
    if (o.command == Command::Scan)
        return scan(o);
    if (usesMeter(o.command))
        return meterCommand(o);
    if (o.command == Command::List)
        return listCollection(o);
    return exportFile(o);
}

} // namespace qx::cli
