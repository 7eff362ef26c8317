// SPDX-License-Identifier: GPL-3.0-or-later
#include "Formats.h"

#include "DayCount.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace qx {

namespace {

// A year read from two digits (as 19xx) moved to the century nearest `thisYear`; false
// when that year has no such day (29 February).
bool moveToNearestCentury(QDate &date, int thisYear)
{
    int year = date.year();
    while (year <= thisYear - 50)
        year += 100;
    while (year > thisYear + 50)
        year -= 100;
    date = QDate(year, date.month(), date.day());
    return date.isValid();
}

} // namespace

QString fixedText(double value, int decimals)
{
    // Fixed notation has no thousands separator: 3000 reads "3000.0", never "3,000.0".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString fixedText(double value, int decimals, int significant)
{
    significant = std::clamp(significant, 1, 17);
    // Beyond what a 64-bit count of the last decimal can hold, the plain rounding will do.
    if (!std::isfinite(value) || decimals < 0 || decimals > 9 || std::fabs(value) >= 1e9)
        return fixedText(value, decimals);
    // The value to `significant` digits, as the digits and exponent of d.ddd…e±x.
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', significant - 1);
    const qsizetype ePos = e.indexOf('e');
    QByteArray digits = e.left(ePos);
    digits.remove(1, 1); // the point after the first digit
    const int exponent = e.mid(ePos + 1).toInt();
    // Those digits as a count of 10^-decimals, the last kept digit rounded half up.
    const int shift = exponent - (significant - 1) + decimals; // digits × 10^shift
    qint64 count = 0;
    if (shift >= 0) {
        count = digits.toLongLong();
        for (int i = 0; i < shift; ++i)
            count *= 10;
    } else if (-shift <= significant) {
        const qsizetype kept = digits.size() + shift;
        count = kept > 0 ? digits.left(kept).toLongLong() : 0;
        if (digits.at(kept) >= '5')
            ++count;
    }
    double rounded = double(count);
    for (int i = 0; i < decimals; ++i)
        rounded /= 10.0;
    // The count is exact; fixed notation of the nearest double to it gives back its digits.
    return fixedText(std::signbit(value) && count != 0 ? -rounded : rounded, decimals);
}

QString longTimeFormat()
{
    // Qt's long format carries the time zone; a clock reading does not.
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove('t');
    return f.trimmed();
}

QString shortDateFormat() { return QLocale().dateFormat(QLocale::ShortFormat); }

QString dateTimeText(double dayCount)
{
    return dateText(dayCount) + ' ' + timeText(dayCount);
}

QString timeText(double dayCount) { return QLocale().toString(splitDayCount(dayCount).time, longTimeFormat()); }

QString dateText(double dayCount) { return QLocale().toString(splitDayCount(dayCount).date, shortDateFormat()); }

bool parseDateTimeText(const QString &text, double &dayCount)
{
    // Date and time are read apart, as calendar fields: a reading the meter took in the hour
    // a spring clock change skips (its own clock does not change) is as good as any other.
    const QLocale locale;
    const QString dateFormat = shortDateFormat();
    const QString timeFormat = longTimeFormat();
    const QString trimmed = text.trimmed();
    // Every split at a blank is tried, so a text far longer than any date and time (a cell of
    // a file from elsewhere) is refused before that search.
    constexpr qsizetype longestDateTime = 100;
    if (trimmed.size() > longestDateTime)
        return false;
    QDate date;
    QTime time;
    for (qsizetype blank = trimmed.indexOf(' '); blank >= 0 && !date.isValid(); blank = trimmed.indexOf(' ', blank + 1)) {
        const QDate d = locale.toDate(trimmed.left(blank), dateFormat);
        const QTime t = d.isValid() ? locale.toTime(trimmed.mid(blank + 1), timeFormat) : QTime();
        if (t.isValid()) {
            date = d;
            time = t;
        }
    }
    if (!date.isValid())
        return false;
    if (!dateFormat.contains(QLatin1String("yyyy"))) {
        // Two digits read as 19xx: move the year to the century nearest today.
        if (!moveToNearestCentury(date, QDate::currentDate().year()))
            return false;
    }
    dayCount = toDayCount(date, time);
    return true;
}

bool parseLocaleDouble(const QString &text, double &value)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        value = v;
    return ok;
}

// --- many readings ------------------------------------------------------------------------

namespace {

constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();

} // namespace

ReadingTextWriter::ReadingTextWriter()
{
    const QLocale locale;
    m_point = locale.decimalPoint().toUtf8();
    m_minus = locale.negativeSign().toUtf8();
    m_plainDigits = locale.zeroDigit() == QLatin1String("0") && m_point.size() <= 8 && m_minus.size() <= 8;
}

void ReadingTextWriter::append(QByteArray &out, float value) const
{
    const double x = std::fabs(double(value));
    if (!m_plainDigits || !std::isfinite(x) || x >= 1e6) {
        out += fixedText(value, 1, 7).toUtf8();
        return;
    }
    char text[kMaxBytes];
    out.append(text, write(text, value) - text);
}

bool ReadingTextWriter::notationHolds(char c) const { return m_point.contains(c) || m_minus.contains(c); }

char *ReadingTextWriter::write(char *at, float value) const
{
    const double x = std::fabs(double(value));
    // As a count of 10^-k with seven digits: a float has 24 bits, so x × 10^k (k ≤ 8) is
    // an exact double, and so is what floor leaves of it. Seven digits rounded half up as
    // the seven-digit text is, then one decimal, half up on the first digit dropped, as
    // fixedText does.
    quint32 count = 0;
    if (x >= 0.01) {
        // The largest k with x × 10^k below 10^7. No float lies between a tenth and the
        // double nearest it, so comparing with 0.1 is exact too.
        static constexpr double kBelow[] = {0.1, 1.0, 10.0, 100.0, 1000.0, 1e4, 1e5};
        static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        static constexpr quint32 kDrop[] = {1, 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        int k = 8;
        for (const double below : kBelow)
            k -= x >= below;
        const double scaled = x * kScale[k];
        const double whole = std::floor(scaled);
        const quint32 seven = quint32(whole) + (scaled - whole >= 0.5 ? 1 : 0);
        const quint32 drop = kDrop[k];
        count = seven / drop;
        if (drop > 1 && (seven % drop) * 2 >= drop)
            ++count;
    }
    if (std::signbit(value) && count != 0) {
        std::memcpy(at, m_minus.constData(), std::size_t(std::min<qsizetype>(m_minus.size(), 8)));
        at += std::min<qsizetype>(m_minus.size(), 8);
    }
    at = std::to_chars(at, at + 12, count / 10).ptr;
    std::memcpy(at, m_point.constData(), std::size_t(std::min<qsizetype>(m_point.size(), 8)));
    at += std::min<qsizetype>(m_point.size(), 8);
    *at++ = char('0' + count % 10);
    return at;
}

TimeTextWriter::TimeTextWriter() : m_format(longTimeFormat())
{
    m_compiled = compile(m_format);
    if (!m_compiled)
        return;
    // Proof against the notation itself: every hour, minute and second written both ways.
    const QLocale locale;
    for (int i = 0; i < 60 && m_compiled; ++i) {
        for (const QTime &t : {QTime(i % 24, (i * 7) % 60, (i * 13) % 60), QTime(23 - i % 24, i, 59 - i)}) {
            QByteArray mine;
            append(mine, t);
            if (mine != locale.toString(t, m_format).toUtf8())
                m_compiled = false;
        }
    }
}

bool TimeTextWriter::compile(const QString &format)
{
    const QLocale locale;
    if (locale.zeroDigit() != QLatin1String("0"))
        return false;
    const bool twelveHours = format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    QString literal;
    const auto endLiteral = [&] {
        if (!literal.isEmpty())
            m_parts.push_back({Part::Text, false, literal.toUtf8(), {}});
        literal.clear();
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        Part part;
        switch (c.unicode()) {
        case 'H': part.kind = Part::Hour; break;
        case 'h': part.kind = twelveHours ? Part::Hour12 : Part::Hour; break;
        case 'm': part.kind = Part::Minute; break;
        case 's': part.kind = Part::Second; break;
        case 'a':
        case 'A': {
            // "AP", "ap", "A", "a" and the like: written as QLocale writes that piece alone.
            run = i + 1 < format.size() && format.at(i + 1).toLower() == QLatin1Char('p') ? 2 : 1;
            const QString piece = format.mid(i, run);
            endLiteral();
            m_parts.push_back({Part::AmPm, false, locale.toString(QTime(1, 0), piece).toUtf8(),
                               locale.toString(QTime(13, 0), piece).toUtf8()});
            i += run;
            continue;
        }
        default:
            if (c == QLatin1Char('\'') || (c.unicode() < 0x80 && c.isLetter()))
                return false; // quoted text and other fields: QLocale writes those
            literal += c;
            ++i;
            continue;
        }
        if (run > 2)
            return false;
        part.twoDigits = run == 2;
        endLiteral();
        m_parts.push_back(part);
        i += run;
    }
    endLiteral();
    m_maxBytes = 0;
    for (const Part &part : m_parts)
        m_maxBytes += part.kind == Part::Text || part.kind == Part::AmPm ? std::max(part.text.size(), part.pmText.size())
                                                                         : 2;
    return true;
}

void TimeTextWriter::append(QByteArray &out, const QTime &time) const
{
    if (!m_compiled || !time.isValid()) {
        out += QLocale().toString(time, m_format).toUtf8();
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + m_maxBytes);
    char *const end = write(out.data() + start, time.msecsSinceStartOfDay());
    out.resize(end - out.constData());
}

bool TimeTextWriter::textsHold(char c) const
{
    for (const Part &part : m_parts)
        if (part.text.contains(c) || part.pmText.contains(c))
            return true;
    return false;
}

namespace {

// 0 to 99, with a leading zero when asked or needed.
char *writeSmall(char *at, int n, bool twoDigits)
{
    if (twoDigits || n >= 10)
        *at++ = char('0' + n / 10);
    *at++ = char('0' + n % 10);
    return at;
}

char *writeText(char *at, const QByteArray &text)
{
    std::memcpy(at, text.constData(), std::size_t(text.size()));
    return at + text.size();
}

} // namespace

char *TimeTextWriter::write(char *at, int msOfDay) const
{
    const int seconds = msOfDay / 1000;
    const int hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;
    for (const Part &part : m_parts) {
        switch (part.kind) {
        case Part::Text: at = writeText(at, part.text); break;
        case Part::Hour: at = writeSmall(at, hour, part.twoDigits); break;
        case Part::Hour12: {
            const int h = hour % 12;
            at = writeSmall(at, h == 0 ? 12 : h, part.twoDigits);
            break;
        }
        case Part::Minute: at = writeSmall(at, minute, part.twoDigits); break;
        case Part::Second: at = writeSmall(at, second, part.twoDigits); break;
        case Part::AmPm: at = writeText(at, hour < 12 ? part.text : part.pmText); break;
        }
    }
    return at;
}

DateTimeReader::DateTimeReader()
    : m_dateFormat(shortDateFormat()), m_timeFormat(longTimeFormat()), m_thisYear(QDate::currentDate().year()),
      m_twoDigitYear(!m_dateFormat.contains(QLatin1String("yyyy")))
{
    // A time format of two-digit hours, minutes and seconds between fixed characters.
    const QString &f = m_timeFormat;
    QByteArray shape;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i);
        const bool pair = i + 1 < f.size() && f.at(i + 1) == c && (i + 2 >= f.size() || f.at(i + 2) != c);
        int *field = nullptr;
        if (c == QLatin1Char('H') || c == QLatin1Char('h'))
            field = &m_hourAt;
        else if (c == QLatin1Char('m'))
            field = &m_minuteAt;
        else if (c == QLatin1Char('s'))
            field = &m_secondAt;
        if (field) {
            if (!pair || *field >= 0)
                return;
            *field = int(shape.size());
            shape += QByteArray(2, '\0');
            i += 2;
            continue;
        }
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c.isLetterOrNumber() || c == QLatin1Char('\''))
            return;
        shape += char(c.unicode());
        ++i;
    }
    if (m_hourAt >= 0 && m_minuteAt >= 0 && m_secondAt >= 0)
        m_timeShape = shape;
}

bool DateTimeReader::read(QByteArrayView date, QByteArrayView time, double &dayCount)
{
    // Read apart only when the two cells are plain printable ASCII without blanks: then
    // the date, a blank and the time have only that one split.
    const auto plain = [](QByteArrayView text) {
        for (const char c : text)
            if (c <= 0x20 || c >= 0x7F)
                return false;
        return !text.isEmpty();
    };
    constexpr qsizetype longestDateTime = 100;
    if (!plain(date) || !plain(time) || date.size() + 1 + time.size() > longestDateTime)
        return parseDateTimeText(QString::fromUtf8(date) + QLatin1Char(' ') + QString::fromUtf8(time), dayCount);
    qint64 day = 0;
    int ms = 0;
    if (!readDay(date, day) || !readTime(time, ms))
        return false;
    dayCount = double(day) + double(ms) / kMsPerDay;
    return true;
}

bool DateTimeReader::readDay(QByteArrayView date, qint64 &day)
{
    if (!m_lastDateValid || date != m_lastDate) {
        auto found = m_days.constFind(QByteArray::fromRawData(date.data(), date.size()));
        if (found == m_days.constEnd()) {
            QDate d = QLocale().toDate(QString::fromLatin1(date), m_dateFormat);
            if (d.isValid() && m_twoDigitYear && !moveToNearestCentury(d, m_thisYear))
                d = QDate();
            found = m_days.insert(date.toByteArray(), d.isValid() ? dayCountEpoch().daysTo(d) : kNoDay);
        }
        m_lastDate = date.toByteArray();
        m_lastDay = found.value();
        m_lastDateValid = true;
    }
    day = m_lastDay;
    return day != kNoDay;
}

bool DateTimeReader::readTime(QByteArrayView time, int &ms)
{
    if (!m_timeShape.isEmpty() && time.size() == m_timeShape.size()) {
        bool fits = true;
        for (qsizetype i = 0; i < time.size() && fits; ++i)
            fits = m_timeShape[i] == '\0' ? (time[i] >= '0' && time[i] <= '9') : time[i] == m_timeShape[i];
        const auto two = [&](int at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
        if (fits) {
            const int h = two(m_hourAt), m = two(m_minuteAt), s = two(m_secondAt);
            if (h < 24 && m < 60 && s < 60) {
                ms = ((h * 60 + m) * 60 + s) * 1000;
                return true;
            }
        }
    }
    auto found = m_times.constFind(QByteArray::fromRawData(time.data(), time.size()));
    if (found == m_times.constEnd()) {
        const QTime t = QLocale().toTime(QString::fromLatin1(time), m_timeFormat);
        found = m_times.insert(time.toByteArray(), t.isValid() ? t.msecsSinceStartOfDay() : -1);
    }
    ms = found.value();
    return ms >= 0;
}

NumberReader::NumberReader()
{
    const QLocale locale;
    const QString point = locale.decimalPoint();
    m_plain = point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F &&
              !point.at(0).isDigit() && locale.negativeSign() == QLatin1String("-") &&
              locale.zeroDigit() == QLatin1String("0");
    if (m_plain)
        m_point = char(point.at(0).unicode());
}

bool NumberReader::read(QByteArrayView text, double &value) const
{
    // "-12,5", "0,25", "100": an optional minus, digits without a needless leading zero,
    // and maybe the separator and more digits. Anything else as the notation reads it.
    constexpr qsizetype longestPlain = 24;
    char plain[longestPlain];
    const qsizetype size = text.size();
    bool fits = m_plain && size > 0 && size <= longestPlain;
    qsizetype i = fits && text[0] == '-' ? 1 : 0;
    const qsizetype intStart = i;
    while (fits && i < size && text[i] >= '0' && text[i] <= '9')
        ++i;
    const qsizetype intDigits = i - intStart;
    fits = fits && intDigits > 0 && (intDigits == 1 || text[intStart] != '0');
    if (fits && i < size) {
        fits = text[i] == m_point && i + 1 < size;
        for (qsizetype j = i + 1; fits && j < size; ++j)
            fits = text[j] >= '0' && text[j] <= '9';
    }
    if (fits) {
        // Up to 15 digits are an exact integer, and 10^k up to 10^22 an exact double: their
        // quotient is then the nearest double to the text, as a full reading gives it.
        const qsizetype decimals = i < size ? size - i - 1 : 0;
        if (intDigits + decimals <= 15) {
            qint64 digits = 0;
            for (qsizetype j = intStart; j < size; ++j)
                if (j != i)
                    digits = digits * 10 + (text[j] - '0');
            static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double v = double(digits) / kPowers[decimals];
            value = intStart == 1 ? -v : v;
            return true;
        }
        std::copy_n(text.data(), size, plain);
        if (i < size)
            plain[i] = '.';
        double v = 0;
        const auto [end, error] = std::from_chars(plain, plain + size, v);
        if (error == std::errc() && end == plain + size) {
            value = v;
            return true;
        }
    }
    return parseLocaleDouble(QString::fromUtf8(text), value);
}

} // namespace qx
