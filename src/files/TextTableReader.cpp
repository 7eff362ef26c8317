// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextTableReader.h"

#include "FileTypes.h"
#include "FileTexts.h"
#include "TextLines.h"
#include "logger/TableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <charconv>

namespace qx {

namespace {

// How many bytes each read in step() asks for.
constexpr qint64 kReadChunk = 256 * 1024;
// The UTF-8 byte order mark; it is skipped only at the start of the first line.
constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

bool onlyLineEnds(QByteArrayView bytes)
{
    // An empty view also counts as only line ends.
    for (const char c : bytes)
        if (c != '\r' && c != '\n')
            return false;
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    // The OR of all bytes has its high bit set exactly when some byte is 0x80 or more.
    uchar any = 0;
    for (const char c : bytes)
        any |= uchar(c);
    return any < 0x80;
}

// A row holding other than ASCII: each cell as the table shows it (what is no UTF-8 read as
// replacement characters) and stored again as UTF-8. False when the cells then pass what a
// row can hold, counted in characters as shown.
bool toValidUtf8(QByteArray &row, TableModel::CellEnds &ends)
{
    QByteArray valid;
    qsizetype length = 0;
    qsizetype begin = 0;
    // Each end is moved to its place in the rebuilt row, because an invalid byte becomes a
    // three-byte replacement character and cells change length.
    for (qsizetype &end : ends) {
        const QString cell = QString::fromUtf8(QByteArrayView(row).sliced(begin, end - begin));
        begin = end;
        length += cell.size();
        valid += cell.toUtf8();
        end = valid.size();
    }
    row = std::move(valid);
    return length <= TableModel::kMaxRowLength;
}

} // namespace

// --- TextTableReader ---------------------------------------------------------------------

TextTableReader::TextTableReader(TableModel &table, char separator) : m_table(table), m_separator(separator)
{
    // One row is left for the first row read to overwrite; each later row is appended.
    m_table.clear();
    m_table.setRows(1);
}

bool TextTableReader::wantsMore() const
{
    if (m_finished)
        return false;
    if (m_outcome == Outcome::Reading)
        return true;
    // After a line without the separator, reading goes on only until it is known whether anything
    // but line ends follows; a line too long ends it at once.
    return m_outcome == Outcome::NoSeparator && !m_moreAfterStop;
}

void TextTableReader::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && wantsMore()) {
        if (m_outcome != Outcome::Reading) {
            // Any byte other than CR or LF means the file went on past the stop, and message()
            // then reports it. A chunk of only line ends leaves the question to the next chunk.
            m_moreAfterStop = !onlyLineEnds(bytes);
            return;
        }
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0) {
            // A line end may still come; a line already too long need not be kept.
            if (m_pending.size() + bytes.size() > kMaxTextLineBytes + 1) {
                ++m_lines;
                stop(Outcome::LineTooLong);
                return;
            }
            m_pending.append(bytes);
            return;
        }
        if (m_pending.isEmpty()) {
            // Without a pending part, the line is read in place from the chunk, uncopied.
            line(bytes.first(end));
        } else {
            if (m_pending.size() + end > kMaxTextLineBytes + 1) {
                ++m_lines;
                stop(Outcome::LineTooLong);
                return;
            }
            m_pending.append(bytes.first(end));
            // Moving it out leaves m_pending empty for the next line.
            const QByteArray whole = std::move(m_pending);
            m_pending = QByteArray();
            line(whole);
        }
        bytes = bytes.sliced(end + 1);
    }
}

void TextTableReader::finish()
{
    if (m_outcome == Outcome::Reading) {
        // A last line without a line end is still read; the outcome becomes Complete only if that
        // line did not stop the reading.
        if (!m_pending.isEmpty()) {
            const QByteArray last = std::move(m_pending);
            m_pending = QByteArray();
            line(last);
        }
        if (m_outcome == Outcome::Reading)
            m_outcome = Outcome::Complete;
    }
    m_finished = true;
}

void TextTableReader::line(QByteArrayView text)
{
    ++m_lines;
    if (text.endsWith('\r'))
        text.chop(1);
    if (m_lines == 1 && text.startsWith(kUtf8Mark))
        text = text.sliced(kUtf8Mark.size());
    if (text.size() > kMaxTextLineBytes) {
        stop(Outcome::LineTooLong);
        return;
    }
    if (!text.contains(m_separator)) {
        stop(Outcome::NoSeparator);
        return;
    }
    // The row as the table keeps it: its number, then the fields' bytes.
    m_row.resize(16); // keeps its room for the next row
    m_row.resize(std::to_chars(m_row.data(), m_row.data() + m_row.size(), m_rows + 1).ptr - m_row.data());
    TableModel::CellEnds ends{};
    ends[0] = m_row.size();
    // The fields follow the number, and their ends go from ends[1] on.
    const int fields = splitTextFields(text, m_separator, kTextFields, m_row, ends.data() + 1);
    // A line with fewer fields gets empty cells for the rest.
    for (int c = fields + 1; c < TableModel::kColumns; ++c)
        ends[std::size_t(c)] = m_row.size();
    // The table keeps a row whole or cuts it: a row it would cut is refused instead.
    if (isAscii(m_row) ? m_row.size() > TableModel::kMaxRowLength : !toValidUtf8(m_row, ends)) {
        stop(Outcome::LineTooLong);
        return;
    }
    ++m_rows;
    if (m_rows == 1)
        m_table.setRowUtf8(0, m_row, ends);
    else
        m_table.appendRowUtf8(m_row, ends);
}

void TextTableReader::stop(Outcome outcome)
{
    m_outcome = outcome;
    // A half-read line is dropped with the stop.
    m_stopLine = m_lines;
    m_pending.clear();
}

QString TextTableReader::message() const
{
    switch (m_outcome) {
    case Outcome::LineTooLong:
        return filesText::readingStoppedLineTooLong(m_stopLine);
    case Outcome::NoSeparator:
        // A stop followed only by line ends, such as a blank last line, is silent.
        return m_moreAfterStop ? filesText::readingStoppedNoSeparator(m_stopLine) : QString();
    default:
        return {};
    }
}

// --- TextTableOpen -----------------------------------------------------------------------

TextTableOpen::TextTableOpen(const QString &path) : m_path(path), m_file(path) {}

TextTableOpen::~TextTableOpen() { end(); }

bool TextTableOpen::open()
{
    // Only a ".csv" or ".txt" name gives a separator.
    if (textOpenSeparator(m_path).isNull()) {
        m_error = filesText::cannotOpen(m_path, QCoreApplication::translate("FileTexts", "Type de fichier inconnu."));
        return false;
    }
    // A folder, a device or a pipe is no table: it may never end or block the reading.
    if (existsButNotRegularFile(m_path)) {
        m_error = filesText::notARegularFile(m_path);
        return false;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = filesText::cannotOpen(m_path, m_file.errorString());
        return false;
    }
    return true;
}

void TextTableOpen::begin(TableModel &table)
{
    end();
    m_table = &table;
    // Updates stay suspended while reading and are resumed by end().
    table.suspendUpdates();
    // The separator is ',' or a tab, so it fits in a char.
    m_reader = std::make_unique<TextTableReader>(table, char(textOpenSeparator(m_path).unicode()));
    m_chunk.resize(kReadChunk);
    m_active = true;
    // Without an open file, the reading ends here and step() returns false at once.
    if (!m_file.isOpen())
        end();
}

bool TextTableOpen::step(int budgetMs)
{
    if (!m_active)
        return false;
    QElapsedTimer clock;
    clock.start();
    // At least one chunk is read per call, even with a budget of 0.
    do {
        // The window may have gone while the user interface ran.
        if (!m_table || m_cancelled) {
            end();
            return false;
        }
        const qint64 got = m_file.read(m_chunk.data(), m_chunk.size());
        // On a read error, the rows read so far are kept.
        if (got < 0) {
            m_readError = filesText::cannotRead(m_path, m_file.errorString());
            m_reader->finish();
            end();
            return false;
        }
        // A read of 0 bytes is the end of the file; finish() then makes wantsMore() false.
        if (got == 0)
            m_reader->finish();
        else
            m_reader->feed(QByteArrayView(m_chunk.constData(), got));
        if (!m_reader->wantsMore()) {
            end();
            return false;
        }
    } while (clock.elapsed() < budgetMs);
    return true;
}

void TextTableOpen::run(Progress *progress)
{
    // The total is unknown, so the progress starts at 0 and is given the row count.
    if (progress)
        progress->begin(0);
    ProgressPacer pacer(progress);
    while (step(progress ? progress->intervalMs : kProgressIntervalMs)) {
        // A progress that declines to go on cancels the open; step() then returns false.
        if (!pacer.proceed(rows()))
            cancel();
    }
    if (progress)
        progress->end();
}

void TextTableOpen::cancel()
{
    m_cancelled = true;
    end();
}

int TextTableOpen::rows() const { return m_reader ? m_reader->rows() : 0; }

QString TextTableOpen::message() const
{
    if (!m_readError.isEmpty())
        return m_readError;
    // A cancelled open reports nothing from the reader.
    return m_reader && !m_cancelled ? m_reader->message() : QString();
}

void TextTableOpen::end()
{
    // end() runs its work once, however often it is called from step(), cancel(), begin() and the
    // destructor.
    if (!m_active)
        return;
    m_active = false;
    m_file.close();
    if (m_table)
        m_table->resumeUpdates();
}

} // namespace qx
