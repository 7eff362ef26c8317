// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How numbers, dates and times are written for the user: the user's decimal separator,
// short date format and long time format (without a time zone, as a clock shows it).
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QTime>
#include <vector>

namespace qx {

// Fixed notation with the given decimals and the user's decimal separator.
QString fixedText(double value, int decimals);
// The same after the value is first rounded to `significant` digits (1 to 17), the way the
// files and the data set grid write a reading: 21.15f, stored as 21.1499996…, is 21.15000 to
// seven digits and so "21.2". Halves are rounded away from zero.
QString fixedText(double value, int decimals, int significant);
// The user's long time format ("HH:mm:ss" and the like).
QString longTimeFormat();
QString shortDateFormat();
// A day count as date and time, separated by a blank; and as a time alone.
QString dateTimeText(double dayCount);
QString timeText(double dayCount);
QString dateText(double dayCount);
// Reads a date and time written as dateTimeText writes them: the user's short date and long
// time formats, separated by a blank. A two-digit year is taken within 50 years of today.
bool parseDateTimeText(const QString &text, double &dayCount);
// Reads a number written with the user's decimal separator.
bool parseLocaleDouble(const QString &text, double &value);

// fixedText(value, 1, 7) appended as UTF-8, worked out from integers: the many readings
// of a file written with exactly the digits the rest of the program shows.
class ReadingTextWriter {
public:
    ReadingTextWriter(); // takes the user's notation as it is now
    void append(QByteArray &out, float value) const;

    // Readings below 10^6 in magnitude, finite, are written by write() in at most kMaxBytes.
    static constexpr int kMaxBytes = 40;
    bool writesDirectly() const { return m_plainDigits; }
    char *write(char *at, float value) const;
    // The decimal separator or the minus sign holds `c`.
    bool notationHolds(char c) const;

private:
    QByteArray m_point;
    QByteArray m_minus;
    bool m_plainDigits = true; // the notation writes 0 to 9 as ASCII digits
};

// A time of day in the user's long time format appended as UTF-8: from the hour, minute
// and second as integers where the format is made of those, AM/PM and fixed text (the
// formats in use), as QLocale writes it otherwise.
class TimeTextWriter {
public:
    TimeTextWriter(); // takes the user's format as it is now
    void append(QByteArray &out, const QTime &time) const;

    // Where the format is written from integers, write() gives a time of day (milliseconds
    // into the day, below 86 400 000) in at most maxBytes().
    bool writesDirectly() const { return m_compiled; }
    qsizetype maxBytes() const { return m_maxBytes; }
    char *write(char *at, int msOfDay) const;
    // Its fixed texts (separators, AM/PM) hold `c`.
    bool textsHold(char c) const;

    struct Part {
        enum Kind { Text, Hour, Hour12, Minute, Second, AmPm } kind = Text;
        bool twoDigits = false;
        QByteArray text; // Text: the text; AmPm: the morning's, `pmText` the afternoon's
        QByteArray pmText;
    };

private:
    bool compile(const QString &format);
    std::vector<Part> m_parts;
    qsizetype m_maxBytes = 0;
    QString m_format;
    bool m_compiled = false;
};

// Reads the date and time cells of many rows as parseDateTimeText reads the date, a blank
// and the time, each distinct date text and time text read once: a recording's rows share
// their day and repeat their times of day.
class DateTimeReader {
public:
    DateTimeReader(); // takes the user's formats as they are now
    bool read(QByteArrayView date, QByteArrayView time, double &dayCount);

private:
    bool readDay(QByteArrayView date, qint64 &day);
    bool readTime(QByteArrayView time, int &ms);

    QString m_dateFormat;
    QString m_timeFormat;
    int m_thisYear = 0;
    bool m_twoDigitYear = false;
    // "HH:mm:ss" and the like: the positions of hour, minute and second and the fixed text
    // between, read straight from the bytes when the text has exactly that shape.
    QByteArray m_timeShape;
    int m_hourAt = -1, m_minuteAt = -1, m_secondAt = -1;
    QByteArray m_lastDate;
    qint64 m_lastDay = 0;
    bool m_lastDateValid = false;
    QHash<QByteArray, qint64> m_days;  // valid dates; kNoDay for what is none
    QHash<QByteArray, int> m_times;    // ms of the day; -1 for what is none
};

// Reads a channel cell as parseLocaleDouble does, plain numbers ("-3,2", "100") straight
// from the bytes.
class NumberReader {
public:
    NumberReader(); // takes the user's notation as it is now
    bool read(QByteArrayView text, double &value) const;

private:
    char m_point = '.';
    bool m_plain = false; // ASCII decimal separator and minus sign
};

} // namespace qx
