// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextSave.h"

#include "FileTexts.h"
#include "TextLines.h"
#include "chart/ChartModel.h"
#include "core/SafeFile.h"
#include "logger/TableModel.h"

#include <QDir>
#include <algorithm>

namespace qx {

namespace {

// The file's bytes gathered in UTF-8 and written in one go; nothing reaches the named file
// before commit().
class TextFileWriter {
public:
    explicit TextFileWriter(const QString &path) : m_file(path) {}

    bool open(TextSaveResult &result)
    {
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        result.status = TextSaveResult::Failed;
        result.error = m_file.message();
        return false;
    }

    QByteArray &buffer() { return m_buffer; }
    void reserve(qsizetype bytes) { m_buffer.reserve(bytes); }

    bool commit(TextSaveResult &result)
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            return failed(result);
        if (m_file.commit())
            return true;
        return failed(result);
    }

    void cancel(TextSaveResult &result)
    {
        m_file.cancel(); // the temporary file goes with the writer
        result.status = TextSaveResult::Cancelled;
        result.lines = 0;
    }

private:
    bool failed(TextSaveResult &result)
    {
        result.status = TextSaveResult::Failed;
        result.error = m_file.message();
        result.lines = 0;
        m_file.cancel();
        return false;
    }

    SafeFile m_file;
    QByteArray m_buffer;
};

// Progress before each line, `line(n, bytes)` appending line n or stopping the file there
// when it has none; written and committed once every line is made.
template <class LineOf>
void writeEachLine(TextFileWriter &writer, const LineRange &range, Progress *progress, LineOf &line,
                   TextSaveResult &result)
{
    ProgressPacer pacer(progress);
    QByteArray &bytes = writer.buffer();
    for (int n = range.from; n <= range.to; ++n) {
        if (!pacer.proceed(n - range.from)) {
            writer.cancel(result);
            return;
        }
        if (!line(n, bytes))
            break;
        bytes += "\r\n";
        ++result.lines;
    }
    writer.commit(result);
}

// The loop both saves share, between the progress's begin and end.
template <class LineOf>
TextSaveResult writeLines(const QString &path, const LineRange &range, Progress *progress, qsizetype bytesPerLine,
                          LineOf line)
{
    TextSaveResult result;
    TextFileWriter writer(path);
    if (!writer.open(result))
        return result;
    // With room past the last line for one made in place before its length is known.
    constexpr qsizetype kSlack = 4096;
    writer.reserve(qsizetype(std::max(range.count(), 0)) * bytesPerLine + kSlack);
    if (progress)
        progress->begin(range.count());
    writeEachLine(writer, range, progress, line, result);
    if (progress)
        progress->end();
    return result;
}

} // namespace

TextSaveResult writeGraphText(const ChartModel &chart, const QString &path, QChar separator, const LineRange &range,
                              Progress *progress)
{
    const LineRange within{std::max(range.from, 1), std::min(range.to, chart.pointCount())};
    GraphTextLines lines(chart, separator);
    // Room for a usual line: date, time and four readings.
    constexpr qsizetype kGraphLineBytes = 48;
    return writeLines(path, within, progress, kGraphLineBytes, [&](int n, QByteArray &bytes) {
        // A point whose X is 0 holds no sample yet, nor do those after it.
        if (chart.getX(0, n - 1) == 0)
            return false;
        lines.appendLine(bytes, n - 1);
        return true;
    });
}

TextSaveResult writeTableText(const TableModel &table, const QString &path, QChar separator, const LineRange &range,
                              Progress *progress)
{
    const LineRange within{std::max(range.from, 1), std::min(range.to, table.rowCount())};
    constexpr qsizetype kTableLineBytes = 48;
    return writeLines(path, within, progress, kTableLineBytes, [&](int n, QByteArray &bytes) {
        appendTableTextLine(bytes, table, n - 1, separator);
        return true;
    });
}

} // namespace qx
