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

constexpr qsizetype kFlushBytes = 256 * 1024;

// Lines gathered in UTF-8 and written in large pieces; nothing reaches the named file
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

    bool writeLine(const QString &line, TextSaveResult &result)
    {
        m_buffer += line.toUtf8();
        m_buffer += "\r\n";
        ++result.lines;
        return m_buffer.size() < kFlushBytes || flush(result);
    }

    bool commit(TextSaveResult &result)
    {
        if (!flush(result))
            return false;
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
    bool flush(TextSaveResult &result)
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            return failed(result);
        m_buffer.clear();
        return true;
    }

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

// Progress before each line, `line(n)` giving line n's text or stopping the file there
// when it has none; committed once every line is written.
template <class LineOf>
void writeEachLine(TextFileWriter &writer, const LineRange &range, Progress *progress, LineOf &line,
                   TextSaveResult &result)
{
    ProgressPacer pacer(progress);
    for (int n = range.from; n <= range.to; ++n) {
        if (!pacer.proceed(n - range.from)) {
            writer.cancel(result);
            return;
        }
        QString text;
        if (!line(n, text))
            break;
        if (!writer.writeLine(text, result))
            return;
    }
    writer.commit(result);
}

// The loop both saves share, between the progress's begin and end.
template <class LineOf>
TextSaveResult writeLines(const QString &path, const LineRange &range, Progress *progress, LineOf line)
{
    TextSaveResult result;
    TextFileWriter writer(path);
    if (!writer.open(result))
        return result;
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
    return writeLines(path, within, progress, [&](int n, QString &text) {
        // A point whose X is 0 holds no sample yet, nor do those after it.
        if (chart.getX(0, n - 1) == 0)
            return false;
        text = lines.line(n - 1);
        return true;
    });
}

TextSaveResult writeTableText(const TableModel &table, const QString &path, QChar separator, const LineRange &range,
                              Progress *progress)
{
    const LineRange within{std::max(range.from, 1), std::min(range.to, table.rowCount())};
    return writeLines(path, within, progress, [&](int n, QString &text) {
        text = tableTextLine(table, n - 1, separator);
        return true;
    });
}

} // namespace qx
