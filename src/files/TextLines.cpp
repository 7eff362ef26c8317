#include "TextLines.h"

#include "chart/ChartModel.h"
#include "logger/TableModel.h"
#include "core/DayCount.h"
#include "core/Formats.h"

#include <cmath>
#include <vector>

namespace qx {

QString channelText(float value)
{
    // Written as a negation so that NaN, which compares false, is "OL" too.
    if (!(value <= kTextOverRange && value >= kTextUnderRange))
        return QStringLiteral("OL");
    return fixedText(value, 1, 7);
}

QString quotedField(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// What was appended from `start` on, quoted as quotedField quotes it.
void quoteTail(QByteArray &out, qsizetype start, QByteArrayView separator)
{
    const QByteArrayView tail = QByteArrayView(out).sliced(start);
    if (!tail.contains(separator) && !tail.contains('"'))
        return;
    QByteArray quoted = tail.toByteArray();
    quoted.replace("\"", "\"\"");
    out.truncate(start);
    out += '"';
    out += quoted;
    out += '"';
}

} // namespace

GraphTextLines::GraphTextLines(const ChartModel &chart, QChar separator)
    : m_chart(chart), m_separator(QString(separator).toUtf8())
{
}

QString GraphTextLines::line(int point)
{
    QByteArray text;
    appendLine(text, point);
    return QString::fromUtf8(text);
}

void GraphTextLines::appendLine(QByteArray &out, int point)
{
    const double x = m_chart.getX(0, point);
    const DayCountParts parts = splitDayCount(x);
    if (parts.date != m_day || !m_dayKnown) {
        m_day = parts.date;
        m_dayKnown = true;
        m_dayField.clear();
        m_dayField += dateText(x).toUtf8();
        quoteTail(m_dayField, 0, m_separator);
    }
    out += m_dayField;
    out += m_separator;
    qsizetype start = out.size();
    m_times.append(out, parts.time);
    quoteTail(out, start, m_separator);
    for (int s = 0; s < kTextChannels; ++s) {
        out += m_separator;
        const float value = m_chart.getY(s, point);
        start = out.size();
        // As channelText: NaN, which compares false, is "OL" too.
        if (!(value <= kTextOverRange && value >= kTextUnderRange))
            out += "OL";
        else
            m_readings.append(out, value);
        quoteTail(out, start, m_separator);
    }
}

QString tableTextLine(const TableModel &table, int row, QChar separator)
{
    QByteArray text;
    appendTableTextLine(text, table, row, separator);
    return QString::fromUtf8(text);
}

void appendTableTextLine(QByteArray &out, const TableModel &table, int row, QChar separator)
{
    const QByteArray sep = QString(separator).toUtf8();
    for (int c = 1; c < TableModel::kColumns; ++c) {
        const qsizetype start = out.size();
        out += table.cellUtf8(row, c);
        quoteTail(out, start, sep);
        out += sep;
    }
}

int splitTextFields(QByteArrayView line, char separator, int maxFields, QByteArray &out, qsizetype *ends)
{
    int fields = 0;
    qsizetype pos = 0;
    const qsizetype size = line.size();
    const auto field = [&] { ends[fields++] = out.size(); };
    while (fields < maxFields && pos < size) {
        if (line[pos] == '"') {
            // A quoted field: up to the quote that is not doubled, then to the separator.
            const qsizetype start = out.size();
            qsizetype i = pos + 1;
            bool closed = false;
            while (i < size) {
                const qsizetype quote = line.sliced(i).indexOf('"');
                if (quote < 0) {
                    out += line.sliced(i);
                    i = size;
                    break;
                }
                out += line.sliced(i, quote);
                i += quote;
                if (i + 1 < size && line[i + 1] == '"') {
                    out += '"';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            if (closed) {
                // Anything between the closing quote and the separator belongs to the field.
                const qsizetype end = line.sliced(i).indexOf(separator);
                const qsizetype stop = end < 0 ? size : i + end;
                out += line.sliced(i, stop - i);
                field();
                if (end < 0)
                    return fields;
                pos = stop + 1;
                continue;
            }
            // No closing quote: the field is taken as it stands.
            out.truncate(start);
        }
        const qsizetype end = line.sliced(pos).indexOf(separator);
        if (end < 0) {
            out += line.sliced(pos);
            field();
            return fields;
        }
        out += line.sliced(pos, end);
        field();
        pos += end + 1;
    }
    return fields;
}

QStringList splitTextLine(QByteArrayView line, char separator, int maxFields)
{
    QByteArray text;
    std::vector<qsizetype> ends(std::size_t(std::max(maxFields, 0)));
    const int count = splitTextFields(line, separator, maxFields, text, ends.data());
    QStringList fields;
    qsizetype begin = 0;
    for (int f = 0; f < count; ++f) {
        fields << QString::fromUtf8(QByteArrayView(text).sliced(begin, ends[std::size_t(f)] - begin));
        begin = ends[std::size_t(f)];
    }
    return fields;
}

} // namespace qx
