// SPDX-License-Identifier: GPL-3.0-or-later
#include "Formats.h"

#include "DayCount.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qx {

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
        const int thisYear = QDate::currentDate().year();
        int year = date.year();
        while (year <= thisYear - 50)
            year += 100;
        while (year > thisYear + 50)
            year -= 100;
        date = QDate(year, date.month(), date.day());
        if (!date.isValid())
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

} // namespace qx
