// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of many readings made and read from integers and bytes: the readings, times of
// day, dates and numbers must come out exactly as the program's own one-at-a-time
// formatting and reading give them, in every notation, including the rounding cases.
#include "core/DayCount.h"
#include "core/Formats.h"
#include "chart/ChartModel.h"
#include "files/TextLines.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace qx;

namespace {

QLocale localeOf(const QString &name) { return QLocale(name); }

// The two values alike to the bit, so a sign of zero counts.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

QByteArray written(float value)
{
    QByteArray out("|"); // appended, never replacing
    ReadingTextWriter().append(out, value);
    return out.mid(1);
}

} // namespace

class TestReadingTexts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Readings with one decimal after seven significant digits, spelled out.
    void readingTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << "en_US" << 21.34f << QByteArray("21.3");
        QTest::newRow("comma") << "fr_FR" << 21.36f << QByteArray("21,4");
        QTest::newRow("21.15 rounds up at seven digits") << "en_US" << 21.15f << QByteArray("21.2");
        QTest::newRow("-2.35 likewise") << "de_DE" << -2.35f << QByteArray("-2,4");
        QTest::newRow("eighth digit decides") << "en_US" << 21.149994f << QByteArray("21.1");
        QTest::newRow("half") << "en_US" << 0.25f << QByteArray("0.3");
        QTest::newRow("0.05") << "fr_FR" << 0.05f << QByteArray("0,1");
        QTest::newRow("-0.05") << "fr_FR" << -0.05f << QByteArray("-0,1");
        QTest::newRow("small negative is no minus") << "en_US" << -0.04f << QByteArray("0.0");
        QTest::newRow("negative zero") << "en_US" << -0.0f << QByteArray("0.0");
        QTest::newRow("tiny") << "en_US" << 1e-30f << QByteArray("0.0");
        QTest::newRow("no grouping") << "en_US" << 2345.5f << QByteArray("2345.5");
        QTest::newRow("up to the next thousand") << "fr_FR" << 2499.95f << QByteArray("2500,0");
        QTest::newRow("-327.95") << "fr_FR" << -327.95f << QByteArray("-328,0");
        QTest::newRow("seven digits to the point") << "en_US" << 123456.75f << QByteArray("123456.8");
        QTest::newRow("9.99999") << "en_US" << 9.99999f << QByteArray("10.0");
        QTest::newRow("a million and more") << "en_US" << 1234567.0f << QByteArray("1234567.0");
        QTest::newRow("beyond a billion") << "en_US" << 3e9f << QByteArray("3000000000.0");
    }
    void readingTexts()
    {
        QFETCH(QString, locale);
        QFETCH(float, value);
        QLocale::setDefault(localeOf(locale));
        QTEST(written(value), "text");
    }

    // Against fixedText(value, 1, 7) over the readings a meter gives and beyond: every
    // hundredth and its neighbours a few steps of float away (the halves among them),
    // small values, and random bits.
    void readingsAsFixedText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("point") << "en_US";
        QTest::newRow("comma") << "fr_FR";
    }
    void readingsAsFixedText()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(localeOf(locale));
        const ReadingTextWriter writer;
        QString firstDifference;
        const auto check = [&](float v) {
            QByteArray mine;
            writer.append(mine, v);
            const QByteArray before = fixedText(v, 1, 7).toUtf8();
            if (mine != before && firstDifference.isEmpty())
                firstDifference = QString("%1: %2, before %3").arg(double(v), 0, 'g', 12).arg(mine, before);
        };
        for (int k = -33000; k <= 250100; k += 5) {
            float v = float(k) / 100.0f;
            check(v);
            float up = v, down = v;
            for (int step = 0; step < 3; ++step) {
                up = std::nextafter(up, std::numeric_limits<float>::infinity());
                down = std::nextafter(down, -std::numeric_limits<float>::infinity());
                check(up);
                check(down);
            }
        }
        for (const float v : {0.01f, 0.04f, 0.045f, 0.049999f, 0.05f, 0.95f, 9.95f, 99.95f, 999.95f, 9999.95f,
                              99999.95f, 999999.9f, 1e6f, 0.1f})
            for (const float sign : {1.0f, -1.0f})
                check(sign * v);
        QRandomGenerator random(736);
        for (int i = 0; i < 100000; ++i) {
            check(float(random.bounded(3000.0) - 400.0));
            const quint32 bits = random.generate();
            float any;
            std::memcpy(&any, &bits, sizeof any);
            if (std::isfinite(any))
                check(any);
        }
        QVERIFY2(firstDifference.isEmpty(), qPrintable(firstDifference));
    }

    // Times of day spelled out, with and without AM/PM.
    void timeTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("fr") << "fr_FR" << QTime(9, 5, 7) << QByteArray("09:05:07");
        QTest::newRow("de, milliseconds not shown") << "de_DE" << QTime(23, 59, 59, 999) << QByteArray("23:59:59");
        QTest::newRow("en morning") << "en_US" << QTime(9, 5, 7) << QByteArray("9:05:07 AM");
        QTest::newRow("en midnight") << "en_US" << QTime(0, 0, 0) << QByteArray("12:00:00 AM");
        QTest::newRow("en noon") << "en_US" << QTime(12, 30, 0) << QByteArray("12:30:00 PM");
        QTest::newRow("en evening") << "en_US" << QTime(21, 0, 1) << QByteArray("9:00:01 PM");
    }
    void timeTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, time);
        QLocale::setDefault(localeOf(locale));
        QByteArray out;
        TimeTextWriter().append(out, time);
        QTEST(out, "text");
    }

    // Every second of the day as QLocale writes it in the user's long time format,
    // including notations with other digits, other order and words.
    void timesAsLocale_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *name : {"fr_FR", "en_US", "de_DE", "en_GB", "fi_FI", "ko_KR", "zh_CN", "ar_EG", "hi_IN"})
            QTest::newRow(name) << name;
    }
    void timesAsLocale()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(localeOf(locale));
        const TimeTextWriter writer;
        const QString format = longTimeFormat();
        for (int s = 0; s < 86400; ++s) {
            const QTime t = QTime::fromMSecsSinceStartOfDay(s * 1000 + s % 1000);
            QByteArray mine;
            writer.append(mine, t);
            const QByteArray before = QLocale().toString(t, format).toUtf8();
            QVERIFY2(mine == before, qPrintable(QString("%1: %2, before %3").arg(t.toString()).arg(mine, before)));
        }
    }

    // Date and time cells read as the date, a blank and the time were read, also where
    // they are odd; the same text again gives the same.
    void dateTimesAsBefore_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<bool>("ok");
        QTest::newRow("fr") << "fr_FR" << QByteArray("14/03/2026") << QByteArray("09:30:00") << true;
        QTest::newRow("fr, last second") << "fr_FR" << QByteArray("31/12/2026") << QByteArray("23:59:59") << true;
        QTest::newRow("fr, one-digit hour") << "fr_FR" << QByteArray("14/03/2026") << QByteArray("9:30:00") << false;
        QTest::newRow("fr, hour 24") << "fr_FR" << QByteArray("14/03/2026") << QByteArray("24:00:00") << false;
        QTest::newRow("fr, second 60") << "fr_FR" << QByteArray("14/03/2026") << QByteArray("23:59:60") << false;
        QTest::newRow("fr, no such day") << "fr_FR" << QByteArray("31/02/2026") << QByteArray("09:30:00") << false;
        QTest::newRow("fr, letters") << "fr_FR" << QByteArray("14/03/2026") << QByteArray("09h30m00") << false;
        QTest::newRow("fr, blank before") << "fr_FR" << QByteArray(" 14/03/2026") << QByteArray("09:30:00") << true;
        QTest::newRow("fr, all in the date") << "fr_FR" << QByteArray("14/03/2026 09:30:00") << QByteArray() << true;
        QTest::newRow("fr, no date") << "fr_FR" << QByteArray() << QByteArray("09:30:00") << false;
        QTest::newRow("fr, no time") << "fr_FR" << QByteArray("14/03/2026") << QByteArray() << false;
        QTest::newRow("fr, accented") << "fr_FR" << QByteArray("14/03/2026\xC3\xA9") << QByteArray("09:30:00")
                                      << false;
        QTest::newRow("fr, too long") << "fr_FR" << QByteArray(95, '1') << QByteArray("09:30:00") << false;
        QTest::newRow("en") << "en_US" << QByteArray("3/14/26") << QByteArray("9:30:00 PM") << true;
        QTest::newRow("en, midnight") << "en_US" << QByteArray("3/14/26") << QByteArray("12:00:00 AM") << true;
        QTest::newRow("en, no AM/PM") << "en_US" << QByteArray("3/14/26") << QByteArray("9:30:00") << false;
        QTest::newRow("en, far year moved near") << "en_US" << QByteArray("3/14/70") << QByteArray("9:30:00 AM")
                                                 << true;
        QTest::newRow("en, 29 February read in 1900") << "en_US" << QByteArray("2/29/00") << QByteArray("9:30:00 AM") << false;
        QTest::newRow("de") << "de_DE" << QByteArray("14.03.26") << QByteArray("09:30:00") << true;
    }
    void dateTimesAsBefore()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, time);
        QLocale::setDefault(localeOf(locale));
        double before = -1;
        const bool okBefore =
            parseDateTimeText(QString::fromUtf8(date) + QLatin1Char(' ') + QString::fromUtf8(time), before);
        QTEST(okBefore, "ok");
        DateTimeReader reader;
        for (int round = 0; round < 2; ++round) {
            double mine = -1;
            QCOMPARE(reader.read(date, time, mine), okBefore);
            if (okBefore)
                QVERIFY(sameBits(mine, before));
            double other = 0;
            reader.read("01/01/2020", "00:00:01", other); // another date and time between
        }
    }

    // A recording's rows: the day changes, times repeat, and each reads as it would alone.
    void dateTimesInSequence()
    {
        QLocale::setDefault(localeOf("fr_FR"));
        DateTimeReader reader;
        const struct {
            const char *date, *time;
            QDate day;
            QTime clock;
        } rows[] = {
            {"14/03/2026", "23:59:58", {2026, 3, 14}, {23, 59, 58}},
            {"15/03/2026", "00:00:00", {2026, 3, 15}, {0, 0, 0}},
            {"14/03/2026", "23:59:58", {2026, 3, 14}, {23, 59, 58}},
            {"15/03/2026", "00:00:02", {2026, 3, 15}, {0, 0, 2}},
            {"15/13/2026", "00:00:02", {}, {}},
            {"15/03/2026", "00:00:02", {2026, 3, 15}, {0, 0, 2}},
        };
        for (const auto &row : rows) {
            double d = 0;
            QCOMPARE(reader.read(row.date, row.time, d), row.day.isValid());
            if (row.day.isValid())
                QCOMPARE(d, toDayCount(row.day, row.clock));
        }
    }

    // Channel cells read as parseLocaleDouble reads them, to the bit.
    void numbersAsBefore_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        const struct {
            const char *locale, *text;
            bool ok;
        } cases[] = {
            {"fr_FR", "21,5", true},     {"fr_FR", "-3,2", true},    {"fr_FR", "100", true},
            {"fr_FR", "0", true},        {"fr_FR", "-0", true},      {"fr_FR", "0,1", true},
            {"fr_FR", "007", true},      {"fr_FR", ",5", true},     {"fr_FR", "5,", true},
            {"fr_FR", "1e3", true},      {"fr_FR", "+5", true},      {"fr_FR", "21.5", false},
            {"fr_FR", " 21,5", true},    {"fr_FR", "21,5 ", true},   {"fr_FR", "-", false},
            {"fr_FR", "", false},        {"fr_FR", "abc", false},    {"fr_FR", "2,5,5", false},
            {"fr_FR", "12345678901234567890123", true},              {"fr_FR", "0,30000000000000004", true},
            {"fr_FR", "9007199254740993", true},  {"fr_FR", "1234567890123,45", true},
            {"fr_FR", "0,000000000000001", true}, {"fr_FR", "-0,0", true},                     {"fr_FR", "1\xE2\x80\xAF" "234,5", true},
            {"en_US", "21.5", true},     {"en_US", "-3.25", true},   {"en_US", "21,5", false},
            {"en_US", "1,234.5", true},  {"en_US", "0.000001", true}, {"de_DE", "-328,0", true},
            {"de_DE", "2500,0", true},   {"de_DE", "OL", false},
        };
        for (const auto &c : cases)
            QTest::newRow(qPrintable(QString("%1 '%2'").arg(c.locale, QString::fromUtf8(c.text))))
                << c.locale << QByteArray(c.text) << c.ok;
    }
    void numbersAsBefore()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, text);
        QLocale::setDefault(localeOf(locale));
        double before = -1;
        const bool okBefore = parseLocaleDouble(QString::fromUtf8(text), before);
        QTEST(okBefore, "ok");
        double mine = -1;
        QCOMPARE(NumberReader().read(text, mine), okBefore);
        if (okBefore)
            QVERIFY2(sameBits(mine, before), qPrintable(QString("%1 %2").arg(mine, 0, 'g', 17).arg(before, 0, 'g', 17)));
    }

    // Every reading the files write, read back as before.
    // Whole lines of a graph file: a separator that the readings, the date or the time hold
    // quotes just that field; a day turning over at the rounding of the last millisecond.
    void graphLines_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QByteArray>("lines");
        const double day = toDayCount(QDate(2026, 3, 14), QTime(0, 0));
        const double morning = toDayCount(QDate(2026, 3, 14), QTime(9, 30, 0, 999));
        QTest::newRow("fr tab") << "fr_FR" << "\t" << QList<double>{morning}
                                << QByteArray("14/03/2026\t09:30:00\t21,3\t-3,2\tOL\t0,0");
        QTest::newRow("minus as separator") << "en_US" << "-" << QList<double>{morning}
                                            << QByteArray("3/14/26-9:30:00 AM-21.3-\"-3.2\"-OL-0.0");
        QTest::newRow("point as separator") << "de_DE" << "." << QList<double>{morning}
                                            << QByteArray("\"14.03.26\".09:30:00.21,3.-3,2.OL.0,0");
        QTest::newRow("colon as separator") << "fr_FR" << ":" << QList<double>{morning}
                                            << QByteArray("14/03/2026:\"09:30:00\":21,3:-3,2:OL:0,0");
        QTest::newRow("two-byte separator") << "en_US" << QString::fromUtf8("\xC3\xA9") << QList<double>{morning}
                                            << QByteArray("3/14/26\xC3\xA9" "9:30:00 AM\xC3\xA9" "21.3\xC3\xA9"
                                                          "-3.2\xC3\xA9OL\xC3\xA9" "0.0");
        QTest::newRow("day turns at the last millisecond")
            << "fr_FR" << "," << QList<double>{day + 86399.0 / 86400, day + 1 - 1e-10}
            << QByteArray("14/03/2026,23:59:59,\"21,3\",\"-3,2\",OL,\"0,0\"\n"
                          "15/03/2026,00:00:00,\"21,3\",\"-3,2\",OL,\"0,0\"");
        QTest::newRow("no date") << "fr_FR" << "\t"
                                 << QList<double>{std::numeric_limits<double>::quiet_NaN(), morning}
                                 << QByteArray("\t\t21,3\t-3,2\tOL\t0,0\n14/03/2026\t09:30:00\t21,3\t-3,2\tOL\t0,0");
    }
    void graphLines()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        QFETCH(QList<double>, times);
        QLocale::setDefault(localeOf(locale));
        ChartModel chart;
        chart.setSeriesCount(4);
        chart.setPointCount(int(times.size()));
        const float values[4] = {21.34f, -3.2f, 9999.0f, -0.04f};
        for (int p = 0; p < times.size(); ++p)
            for (int s = 0; s < 4; ++s) {
                chart.setX(s, p, times[p]);
                chart.setY(s, p, values[s]);
            }
        GraphTextLines lines(chart, separator.at(0));
        QByteArray out;
        for (int p = 0; p < times.size(); ++p) {
            if (p > 0)
                out += '\n';
            lines.appendLine(out, p);
        }
        QTEST(out, "lines");
    }

    void writtenReadingsReadAsBefore()
    {
        for (const char *name : {"fr_FR", "en_US"}) {
            QLocale::setDefault(localeOf(name));
            const NumberReader reader;
            for (int k = -3280; k <= 25000; ++k) {
                const QByteArray text = fixedText(k / 10.0, 1).toUtf8();
                double mine = 0, before = 0;
                QVERIFY(parseLocaleDouble(QString::fromUtf8(text), before));
                QVERIFY(reader.read(text, mine));
                QVERIFY(sameBits(mine, before));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestReadingTexts)
#include "test_readingtexts.moc"
