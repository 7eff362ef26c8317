// SPDX-License-Identifier: GPL-3.0-or-later
#include "Workbook.h"

#include "core/DayCount.h"
#include "core/SafeFile.h"
#include "graph/GraphStatistics.h"
#include "logger/DataSet.h"
#include "logger/DataSetChart.h"
#include "logger/DataSetGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace qx {

namespace {

// The samples sheet has four value columns followed by four status columns. A chart with more
// series has only its first four written, both here and on the facts sheet.
constexpr int kChannels = 4;
// This is the longest sheet name the workbook takes. sheetName cuts every name to it, including
// any " (n)" suffix it adds.
constexpr int kMaxSheetName = 31;

// Strings are looked up under the "Workbook" context, so every label from
// WorkbookLabels::translated is translated there.
QString tr(const char *text) { return QCoreApplication::translate("Workbook", text); }

// libxlsxwriter takes UTF-8 C strings. The returned array lives until the end of the full
// expression, so its constData() stays valid for the call it is passed to.
QByteArray utf8(const QString &s) { return s.toUtf8(); }

// The points a recording has reached: up to the first whose X is 0.
int reachedPoints(const ChartModel &chart)
{
    // Only series 0 is looked at. For X values 45000.1, 45000.2, 0, 45000.3 the count is 2, and a
    // chart without points gives 0.
    int n = 0;
    while (n < chart.pointCount() && chart.getX(0, n) != 0)
        ++n;
    return n;
}

// Names are compared without case, and `taken` keeps each accepted name in lower case. If "essai"
// is taken, "Essai" becomes "Essai (2)", and a third one becomes "Essai (3)".
QString sheetName(QString name, std::vector<QString> &taken)
{
    for (QChar &c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    // The name is cut before it is trimmed, so a cut that ends in spaces leaves fewer than 31
    // characters.
    name = name.left(kMaxSheetName).trimmed();
    // Nor may a sheet's name begin or end with a quote.
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    // A name made only of spaces ends up empty here and becomes "1".
    if (name.isEmpty())
        name = QStringLiteral("1");
    QString unique = name;
    // Each try starts again from the base name, cut so that name and suffix fit together. A
    // 31-character name with " (2)" (4 characters) keeps its first 27 characters.
    for (int n = 2; std::find(taken.begin(), taken.end(), unique.toLower()) != taken.end(); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(kMaxSheetName - int(suffix.size())) + suffix;
    }
    taken.push_back(unique.toLower());
    return unique;
}

// A libxlsxwriter workbook, closed (and so written) once.
class Book {
public:
    // In constant memory each row goes to a scratch file once it is finished. Rows must therefore
    // come in increasing order, and column widths must be set before the first row.
    Book(const QString &path, const QLocale &locale)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE; // a large recording may pass what plain zip holds
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        // On failure m_book stays null and every format stays null. Callers must check valid()
        // before calling sheet().
        if (!m_book)
            return;
        // The formats belong to the workbook and are shared by all its sheets. Their pointers stay
        // usable until the workbook is closed.
        dateTime = workbook_add_format(m_book);
        format_set_num_format(dateTime, utf8(spreadsheetDateTimeFormat(locale)).constData());
        tenths = workbook_add_format(m_book);
        format_set_num_format(tenths, "0.0");
        seconds = workbook_add_format(m_book);
        format_set_num_format(seconds, "0");
        heading = workbook_add_format(m_book);
        format_set_bold(heading);
    }
    // close() nulls m_book, so the workbook is closed only once. An early return in writeWorkbook
    // still closes it here, before the temporary file is removed.
    ~Book()
    {
        if (m_book)
            workbook_close(m_book);
    }
    bool valid() const { return m_book != nullptr; }
    // This returns null when the sheet cannot be added. Callers pass names already made unique by
    // sheetName.
    lxw_worksheet *sheet(const QString &name) { return workbook_add_worksheet(m_book, utf8(name).constData()); }
    // This returns the library's error from writing the file. Afterwards valid() is false and the
    // destructor does nothing.
    lxw_error close()
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        return e;
    }

    lxw_format *dateTime = nullptr;
    lxw_format *tenths = nullptr;
    lxw_format *seconds = nullptr;
    lxw_format *heading = nullptr;

private:
    lxw_workbook *m_book = nullptr;
};

// Writes a string cell; `f` may be null for no format.
void text(lxw_worksheet *s, int row, int col, const QString &value, lxw_format *f = nullptr)
{
    worksheet_write_string(s, lxw_row_t(row), lxw_col_t(col), utf8(value).constData(), f);
}

// Row 0 holds the headings, and each reached point gets row p + 1. With four channels, T1's value
// goes in column 1 and its status in column 5.
void writeSamples(Book &book, lxw_worksheet *s, const ChartModel &chart, const WorkbookLabels &labels)
{
    // Widths before any row: constant memory writes each row as it is finished.
    constexpr double kTimeWidth = 20, kValueWidth = 8, kStatusWidth = 10;
    worksheet_set_column(s, 0, 0, kTimeWidth, nullptr);
    worksheet_set_column(s, 1, kChannels, kValueWidth, nullptr);
    worksheet_set_column(s, kChannels + 1, 2 * kChannels, kStatusWidth, nullptr);
    // Freezing below row 0 keeps the headings in view while scrolling.
    worksheet_freeze_panes(s, 1, 0);
    text(s, 0, 0, labels.time, book.heading);
    for (int ch = 0; ch < kChannels; ++ch) {
        const QString name = QStringLiteral("T%1").arg(ch + 1);
        text(s, 0, 1 + ch, name, book.heading);
        // labels.status has its %1 filled with the channel: "État %1" gives "État T1".
        text(s, 0, 1 + kChannels + ch, labels.status.arg(name), book.heading);
    }
    const int points = reachedPoints(chart);
    // With fewer than four series, the columns of the missing channels stay empty below the
    // headings.
    const int series = std::min(chart.seriesCount(), kChannels);
    for (int p = 0; p < points; ++p) {
        const lxw_row_t row = lxw_row_t(p + 1);
        // X is a day count (writeFacts turns its spans into seconds with kSecondsPerDay). It is
        // written as a number with the date-time format, so the spreadsheet shows a date.
        worksheet_write_number(s, row, 0, chart.getX(0, p), book.dateTime);
        for (int ch = 0; ch < series; ++ch) {
            const float y = chart.getY(ch, p);
            // Each channel fills exactly one cell per row: the value column for a reading, or the
            // status column for a mark. The other cell stays empty.
            switch (readingMark(y, chart.nullY())) {
            case ReadingMark::Value:
                worksheet_write_number(s, row, lxw_col_t(1 + ch), oneDecimal(y), book.tenths);
                break;
            case ReadingMark::OverRange:
                worksheet_write_string(s, row, lxw_col_t(1 + kChannels + ch), "OL", nullptr);
                break;
            case ReadingMark::NoReading:
                worksheet_write_string(s, row, lxw_col_t(1 + kChannels + ch), "----", nullptr);
                break;
            }
        }
    }
}

// One recording's block on the facts sheet, from `row`; returns the row after it.
int writeFacts(Book &book, lxw_worksheet *s, int row, const WorkbookRecording &r, const QString &sheet,
               const WorkbookLabels &labels)
{
    const ChartModel &chart = *r.chart;
    // The statistics are computed again for each recording's block.
    const GraphStatistics st = computeStatistics(chart);
    const int points = reachedPoints(chart);
    // The block's heading is the sheet name as actually written, after sheetName's changes.
    text(s, row++, 0, sheet, book.heading);
    if (!r.serial.isEmpty()) {
        text(s, row, 0, labels.serial);
        text(s, row++, 1, r.serial);
    }
    text(s, row, 0, labels.start);
    // With no points the start cell stays empty, but the row still advances, so the block keeps
    // its layout.
    if (points > 0)
        worksheet_write_number(s, lxw_row_t(row), 1, chart.getX(0, 0), book.dateTime);
    ++row;
    // The interval as the window works it out, over the points reached.
    int interval = 0;
    if (points >= 2) {
        // This is the mean spacing in seconds. Adding 0.5 before truncation rounds to the nearest
        // second: points spanning 120 s over 3 points give 60 + 0.5, which becomes 60.
        const double secs = (chart.getX(0, points - 1) - chart.getX(0, 0)) / (points - 1) * kSecondsPerDay + 0.5;
        // A result that is not finite, not positive, or at least 1e9 is written as 0, as is any
        // recording with fewer than two points.
        interval = std::isfinite(secs) && secs > 0 && secs < 1e9 ? int(secs) : 0;
    }
    text(s, row, 0, labels.interval);
    worksheet_write_number(s, lxw_row_t(row++), 1, interval, book.seconds);
    text(s, row, 0, labels.count);
    worksheet_write_number(s, lxw_row_t(row++), 1, points, book.seconds);
    if (!r.unit.isEmpty()) {
        text(s, row, 0, labels.unit);
        text(s, row++, 1, r.unit);
    }
    if (!r.thermocouple.isEmpty()) {
        text(s, row, 0, labels.thermocouple);
        text(s, row++, 1, r.thermocouple);
    }
    // The statistics as the window shows them: one decimal, "OL" beyond −400 … 3000,
    // "****" for an average over nothing.
    const QString headings[] = {labels.channel, labels.maximum, labels.maximumTime,
                                labels.minimum, labels.minimumTime, labels.average};
    for (int c = 0; c < 6; ++c)
        text(s, row, c, headings[c], book.heading);
    ++row;
    // Each channel gets one row; the loop's increment moves `row` on.
    for (int ch = 0; ch < std::min(chart.seriesCount(), kChannels); ++ch, ++row) {
        const ChannelStatistics &c = st.channel[std::size_t(ch)];
        text(s, row, 0, QStringLiteral("T%1").arg(ch + 1));
        // An extreme fills its value column and the time column after it. "OL" fills only the
        // value column and leaves the time cell empty.
        const auto extreme = [&](int col, float value, double time) {
            if (value > 3000 || value < -400) {
                text(s, row, col, QStringLiteral("OL"));
                return;
            }
            worksheet_write_number(s, lxw_row_t(row), lxw_col_t(col), oneDecimal(value), book.tenths);
            worksheet_write_number(s, lxw_row_t(row), lxw_col_t(col + 1), time, book.dateTime);
        };
        extreme(1, c.maximum, c.maximumTime);
        extreme(3, c.minimum, c.minimumTime);
        // A channel with no counted readings gives NaN and shows "****". The isfinite test also
        // catches an infinite average.
        const double avg = c.count > 0 ? c.sum / c.count : NAN;
        if (std::isfinite(avg))
            worksheet_write_number(s, lxw_row_t(row), 5, oneDecimal(avg), book.tenths);
        else
            text(s, row, 5, QStringLiteral("****"));
    }
    // The annotations heading is written once, just before the first annotation kept. When none is
    // kept there is no heading.
    bool first = true;
    for (int a = 0; a < chart.annotationCount(); ++a) {
        const Annotation an = chart.annotation(a);
        // The readout of the point under the mouse is no annotation of the user's.
        if (a == kDataPointReadoutSlot || (an.text.isEmpty() && an.type != kAnnotationCross) || an.x == 0)
            continue;
        if (first) {
            text(s, row, 0, labels.annotations, book.heading);
            text(s, row, 1, labels.annotationTime, book.heading);
            text(s, row++, 2, labels.annotationText, book.heading);
            first = false;
        }
        // On annotation rows, column 0 stays empty and column 1 holds the annotation's X as a
        // date-time.
        worksheet_write_number(s, lxw_row_t(row), 1, an.x, book.dateTime);
        // The chart breaks an annotation's lines with a carriage return.
        text(s, row++, 2, QString(an.text).replace(QChar(13), QChar(10)));
    }
    // The extra row leaves one blank row between recordings' blocks.
    return row + 1;
}

// A complete zip ends with its end-of-central-directory record, within the last 64 KiB
// (its comment at most). A write the library did not notice failing leaves no such end.
bool endsAsZip(const QString &path)
{
    QFile f(path);
    // 22 bytes is the smallest end-of-central-directory record, so anything shorter cannot be a
    // zip.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22)
        return false;
    // A 1000-byte file is read whole; a 1 MB file has only its last 65557 bytes read.
    const qint64 tail = std::min<qint64>(f.size(), 22 + 0xFFFF);
    f.seek(f.size() - tail);
    return f.read(tail).contains(QByteArrayLiteral("PK\x05\x06"));
}

// Makes the file's bytes and its name durable, then puts it under `path`. Kept apart so
// the workbook joins the program's one write path in a single move.
bool commitFile(const QString &temporary, const QString &path, QString &reason)
{
    // fsync through a read-only descriptor still flushes the file's data written by the library.
    const QByteArray from = QFile::encodeName(temporary);
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    // The reason comes from errno. A descriptor that was opened is closed before returning.
    if (fd < 0 || ::fsync(fd) != 0) {
        reason = systemReason(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    // On one file system, rename replaces an existing file under `path` in a single step, so
    // readers see either the old file or the complete new one.
    if (::rename(from.constData(), QFile::encodeName(path).constData()) != 0) {
        reason = systemReason(errno);
        return false;
    }
    // Syncing the folder makes the rename itself durable. A failure to open or sync the folder is
    // ignored, and the commit still counts as done.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

// The French texts are the translation keys; status keeps its %1 for the channel name.
WorkbookLabels WorkbookLabels::translated()
{
    WorkbookLabels l;
    l.time = tr("Date et heure");
    l.status = tr("État %1");
    l.factsSheet = tr("Informations");
    l.serial = tr("Numéro de série");
    l.start = tr("Début");
    l.interval = tr("Intervalle (s)");
    l.count = tr("Nombre de mesures");
    l.unit = tr("Unité enregistrée");
    l.thermocouple = tr("Type de thermocouple");
    l.channel = tr("Voie");
    l.maximum = tr("MAX");
    l.maximumTime = tr("MAX à");
    l.minimum = tr("MIN");
    l.minimumTime = tr("MIN à");
    l.average = tr("MOY");
    l.annotations = tr("Annotations");
    l.annotationTime = tr("Heure");
    l.annotationText = tr("Texte");
    return l;
}

// The chart is filled before the recording is made. The serial is always left empty here, and unit
// and thermocouple are set only when the store has set n.
WorkbookRecording dataSetRecording(const DataSetStore &store, int n, ChartModel &chart, const QString &sheet)
{
    fillChartWithDataSet(store, n, chart);
    WorkbookRecording r;
    r.sheet = sheet;
    r.chart = &chart;
    if (const DataSet *set = store.dataSet(n)) {
        r.unit = unitLetter(set->unitFlag);
        r.thermocouple = set->thermocoupleLetter();
    }
    return r;
}

QString spreadsheetDateTimeFormat(const QLocale &locale)
{
    // Qt's format is walked in runs of one character. For "dd/MM/yyyy HH:mm:ss" the result is
    // "dd/mm/yyyy hh:mm:ss".
    const QString qt = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool seconds = false;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt[i];
        qsizetype run = 1;
        while (i + run < qt.size() && qt[i + run] == c)
            ++run;
        const QString same(run, c);
        switch (c.unicode()) {
        // Day and month runs are capped at four letters. Qt's month M becomes the spreadsheet's
        // lower-case m.
        case 'd': out += QString(std::min<qsizetype>(run, 4), 'd'); break;
        case 'M': out += QString(std::min<qsizetype>(run, 4), 'm'); break;
        case 'y': out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        case 'h':
        // h and H map to the same code; in the spreadsheet format, only an AM/PM part makes the
        // hours 12-hour.
        case 'H': out += run >= 2 ? QStringLiteral("hh") : QStringLiteral("h"); break;
        case 'm': out += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m"); break;
        case 's':
            out += run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            seconds = true;
            break;
        case 'A':
        case 'a':
            out += QStringLiteral("AM/PM");
            // For "AP" or "ap", the P that follows is taken into the same AM/PM.
            if (i + run < qt.size() && (qt[i + run] == 'P' || qt[i + run] == 'p'))
                ++run;
            break;
        case 't': // the time zone: a spreadsheet's times have none
        case 'z':
            break;
        // The quoted text is copied inside double quotes, with any double quote removed. A quote
        // without an end takes the rest of the format.
        case '\'': {
            // A quoted text, '' for a quote.
            const qsizetype end = qt.indexOf(QLatin1Char('\''), i + 1);
            const QString literal = end < 0 ? qt.mid(i + 1) : qt.mid(i + 1, end - i - 1);
            out += QLatin1Char('"') + QString(literal).remove(QLatin1Char('"')) + QLatin1Char('"');
            run = (end < 0 ? qt.size() : end + 1) - i;
            break;
        }
        default:
            // Other letters would be read as codes, so they are quoted. A double quote and a
            // backslash are escaped with a backslash, and everything else is copied.
            if (c.isLetter())
                out += QLatin1Char('"') + same + QLatin1Char('"');
            else if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\') + same;
            else
                out += same;
            break;
        }
        // `run` may have grown for AM/PM or quoted text, so the walk skips all the characters
        // already used.
        i += run;
    }
    // A recording every second needs its seconds, whatever the locale leaves out.
    if (!seconds)
        out += QStringLiteral(":ss");
    // simplified() trims and collapses spaces, for example the space left before a dropped time
    // zone in "HH:mm:ss t".
    return out.simplified();
}

WorkbookResult writeWorkbook(const QString &path, const std::vector<WorkbookRecording> &recordings,
                             const WorkbookLabels &labels, const QLocale &locale)
{
    WorkbookResult result;
    const QFileInfo target(path);
    // An existing target that is not a regular file is refused: a folder reports EISDIR, anything
    // else EINVAL.
    if (target.exists() && !target.isFile()) {
        result.status = WorkbookResult::CannotCreate;
        result.reason = systemReason(target.isDir() ? EISDIR : EINVAL);
        return result;
    }
    // The temporary file beside the target, so the rename stays on one file system.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open()) {
        result.status = WorkbookResult::CannotCreate;
        result.reason = temporary.errorString();
        return result;
    }
    const QString temporaryName = temporary.fileName();
    temporary.close(); // the library writes it under its name; the object removes it unless renamed
    // The workbook gets the permissions a file saved by the program gets, not the private
    // ones of a temporary file; one it replaces keeps its own.
    const QByteArray temporaryPath = QFile::encodeName(temporaryName);
    struct stat existing {};
    // An existing target's permission bits are copied; chmod's result is not checked either way.
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0) {
        ::chmod(temporaryPath.constData(), existing.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once. With
        // umask 022 the new workbook gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporaryPath.constData(), 0666 & ~mask);
    }

    // The error is kept outside the block because the Book ends with it.
    lxw_error error = LXW_NO_ERROR;
    {
        // The block ensures the Book is destroyed, and so closed, before the file is checked.
        Book book(temporaryName, locale);
        if (!book.valid()) {
            result.status = WorkbookResult::CannotWrite;
            // The library gives no errno when it cannot create the workbook, so ENOMEM is
            // reported.
            result.reason = systemReason(ENOMEM);
            return result;
        }
        // The facts sheet's name is reserved first, so no recording can take it.
        std::vector<QString> taken{labels.factsSheet.toLower()};
        std::vector<QString> names;
        // errno is reported when set, and ENOMEM otherwise. Returning here destroys the Book
        // inside the block, and the temporary file is then removed.
        const auto refused = [&] {
            result.status = WorkbookResult::CannotWrite;
            result.reason = systemReason(errno != 0 ? errno : ENOMEM);
            return result;
        };
        // errno is cleared so that a stale value is not reported as the failure.
        errno = 0;
        for (const WorkbookRecording &r : recordings) {
            names.push_back(sheetName(r.sheet, taken));
            lxw_worksheet *sheet = book.sheet(names.back());
            if (!sheet) // its scratch file (constant memory) could not be made
                return refused();
            // A sheet's samples are written right after it is added, as constant memory needs.
            writeSamples(book, sheet, *r.chart, labels);
        }
        std::vector<QString> alone;
        // The facts sheet comes last. With an empty list its name is only cleaned, never given a
        // suffix.
        lxw_worksheet *facts = book.sheet(sheetName(labels.factsSheet, alone));
        if (!facts)
            return refused();
        worksheet_set_column(facts, 0, 0, 24, nullptr);
        worksheet_set_column(facts, 1, 5, 20, nullptr);
        int row = 0;
        // Each block starts at the row the previous one returned.
        for (std::size_t i = 0; i < recordings.size(); ++i)
            row = writeFacts(book, facts, row, recordings[i], names[i], labels);
        // errno is cleared again, so only a failure during close is reported from it.
        errno = 0;
        error = book.close();
    }
    // Even a close without error must leave a zip end in the file before it is committed.
    if (error != LXW_NO_ERROR || !endsAsZip(temporaryName)) {
        result.status = WorkbookResult::CannotWrite;
        result.reason = errno != 0 ? systemReason(errno) : QString::fromUtf8(lxw_strerror(error));
        return result;
    }
    // commitFile has already set the reason.
    if (!commitFile(temporaryName, path, result.reason)) {
        result.status = WorkbookResult::CannotWrite;
        return result;
    }
    temporary.setAutoRemove(false); // it is the workbook now
    return result;
}

} // namespace qx
