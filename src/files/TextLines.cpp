// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextLines.h"

#include "chart/ChartModel.h"
#include "logger/TableModel.h"
#include "core/DayCount.h"
#include "core/Formats.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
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

namespace {

constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();
// Room for the time and the readings of a line made in one piece, beside its date.
constexpr qsizetype kDirectTimeBytes = 64;
constexpr qsizetype kDirectLineBytes = 256;
static_assert(kDirectLineBytes >= 1 + kDirectTimeBytes + kTextChannels * (ReadingTextWriter::kMaxBytes + 3));

} // namespace

GraphTextLines::GraphTextLines(const ChartModel &chart, QChar separator)
    : m_chart(chart), m_separator(QString(separator).toUtf8())
{
    if (m_separator.size() != 1)
        return;
    const char sep = m_separator.at(0);
    const auto plain = [](char c) { return (c & 0x80) == 0 && !std::isalnum(static_cast<unsigned char>(c)) && c != '"'; };
    m_direct = plain(sep) && m_times.writesDirectly() && !m_times.textsHold(sep) && !m_times.textsHold('"')
               && m_times.maxBytes() <= kDirectTimeBytes && m_readings.writesDirectly()
               && !m_readings.notationHolds('"');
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
    qint64 day = 0;
    int ms = 0;
    const bool dated = splitDayCount(x, day, ms);
    if (!dated)
        day = kNoDate;
    if (day != m_day || !m_dayKnown) {
        m_day = day;
        m_dayKnown = true;
        m_dayField.clear();
        m_dayField += dateText(x).toUtf8();
        quoteTail(m_dayField, 0, m_separator);
    }
    if (m_direct && dated) {
        appendDirect(out, point, ms);
        return;
    }
    out += m_dayField;
    out += m_separator;
    qsizetype start = out.size();
    m_times.append(out, dated ? QTime::fromMSecsSinceStartOfDay(ms) : QTime());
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

void GraphTextLines::appendDirect(QByteArray &out, int point, int msOfDay)
{
    // The same pieces as appendLine, written in place; only a reading can hold the
    // separator, and then holds no quote to double.
    const char sep = m_separator.at(0);
    const qsizetype start = out.size();
    out.resize(start + m_dayField.size() + kDirectLineBytes);
    char *const first = out.data() + start;
    std::memcpy(first, m_dayField.constData(), std::size_t(m_dayField.size()));
    char *at = first + m_dayField.size();
    *at++ = sep;
    at = m_times.write(at, msOfDay);
    for (int s = 0; s < kTextChannels; ++s) {
        *at++ = sep;
        const float value = m_chart.getY(s, point);
        if (!(value <= kTextOverRange && value >= kTextUnderRange)) {
            *at++ = 'O';
            *at++ = 'L';
            continue;
        }
        char *const reading = at;
        at = m_readings.write(at, value);
        if (std::memchr(reading, sep, std::size_t(at - reading))) {
            std::memmove(reading + 1, reading, std::size_t(at - reading));
            *reading = '"';
            at += 1;
            *at++ = '"';
        }
    }
    out.resize(start + (at - first));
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
    // One pass over the line, writing straight into `out`: a field is never longer than
    // the bytes it is read from.
    const qsizetype base = out.size();
    out.resize(base + line.size());
    char *const first = out.data() + base;
    char *w = first;
    const char *p = line.data();
    const char *const end = p + line.size();
    int fields = 0;
    const auto field = [&] { ends[fields++] = base + (w - first); };
    while (fields < maxFields && p < end) {
        if (*p == '"') {
            // A quoted field: up to the quote that is not doubled, then to the separator.
            char *const fieldStart = w;
            const char *q = p + 1;
            bool closed = false;
            while (q < end) {
                if (*q == '"') {
                    if (q + 1 < end && q[1] == '"') {
                        *w++ = '"';
                        q += 2;
                        continue;
                    }
                    closed = true;
                    ++q;
                    break;
                }
                *w++ = *q++;
            }
            if (closed) {
                // Anything between the closing quote and the separator belongs to the field.
                while (q < end && *q != separator)
                    *w++ = *q++;
                field();
                if (q == end)
                    break;
                p = q + 1;
                continue;
            }
            // No closing quote: the field is taken as it stands.
            w = fieldStart;
        }
        const char *q = p;
        while (q < end && *q != separator)
            *w++ = *q++;
        field();
        if (q == end)
            break;
        p = q + 1; // a rest after the last separator is a field only when it is not empty
    }
    out.resize(base + (w - first));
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
