// SPDX-License-Identifier: GPL-3.0-or-later
// Memory images into data sets: header fields, BCD and its fall-backs, samples in °C,
// record times, the set count limits, and images that end before their sets do.
#include "LoggerTestUtil.h"
#include "meter/LiveFrame.h"

#include <array>
#include <bit>

using namespace qx;
using namespace qx::test;

namespace {

// Start time the parser falls back to when a header's date or time can't be used. The rows below
// expect all of it for an impossible date or hour 24, and only its year, hour, or minute and
// second for a field that is not BCD.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0));
// Each set is an 18-byte header, 8 bytes per record (four channels of two bytes, high byte first)
// and a two-byte end mark. Three records therefore put the next set 44 bytes on, and an empty set
// 20.
constexpr int kFirst = 0xB00; // where the first data set begins

// The example set of the header layout and a °F set with a 90 s interval behind it.
QByteArray twoSets()
{
    // The patches in parse_data treat header byte 3 as the year, bytes 4 and 5 as month and day,
    // and bytes 6 to 8 as hour, minute and second.
    const auto example = makeSet(QDateTime(QDate(2009, 7, 15), QTime(13, 5, 59)), 2,
                                 {{300, -100, -32768, 1}, {301, -101, 0, 1}, {302, -102, 0, 1}});
    // The trailing 3 and true give thermocouple type 3 and the °F flag, which the °F rows read
    // back. Samples are tenths, so 1000 is 100.0 °F.
    const auto fahrenheit = makeSet(QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)), 90,
                                    {{1000, 320, -400, 0}, {1010, 320, -400, 0}, {1020, 320, -400, 0}}, 3, true);
    return imageOf({example, fahrenheit});
}

// The image is taken by value, so each row patches its own copy and the shared two-set image stays
// intact.
QByteArray patched(QByteArray image, int at, std::initializer_list<int> bytes)
{
    put(image, at, bytes);
    return image;
}

// The set count sits big-endian at image bytes 8 and 9, so 4001 is written as 0x0F 0xA1.
QByteArray withCount(QByteArray image, int count) { return patched(std::move(image), 8, {count >> 8, count & 0xFF}); }

// Every set copies one header with no records, so each takes 20 bytes and set n starts at kFirst +
// 20 × n.
QByteArray manyEmptySets(int n)
{
    std::vector<sim::DataSet> sets(std::size_t(n), makeSet(QDateTime(QDate(2012, 12, 12), QTime(12, 12, 12)), 1, {}));
    return imageOf(sets);
}

QDateTime at(const QDate &d, const QTime &t) { return QDateTime(d, t); }

} // namespace

class TestMemoryImage : public QObject {
    Q_OBJECT
private slots:
    // Each row parses one image, then checks one set of it and one of that set's samples. Code is
    // the parse result, 0 on success.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sets");
        QTest::addColumn<int>("total");    // entries in sampleValues
        QTest::addColumn<int>("set");      // the set looked at
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("unit");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sample");   // index within the set
        QTest::addColumn<float>("value");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("next");     // where the set after it starts, -1 unchecked

        const QByteArray two = twoSets();
        const QDateTime example = at(QDate(2009, 7, 15), QTime(13, 5, 59));
        const QDateTime second = at(QDate(2010, 1, 2), QTime(3, 4, 5));
        // 100.0 and 102.0 °F converted to °C as (F − 32) × 5 × (1/9).
        const float f100 = (100.0f - 32.0f) * 5.0f * (1.0f / 9.0f);
        const float f102 = (102.0f - 32.0f) * 5.0f * (1.0f / 9.0f);

        // Sample 0 is record 0, channel 0: 0x01 0x2C is 300 tenths, 30.0 °C, and the second set
        // starts 44 bytes after the first.
        QTest::newRow("2009-07-15 header, 0x01 0x2C")
            << two << 0 << 2 << 24 << 0 << example << 2 << 3 << false << false << 0 << 0 << 30.0f << example << kFirst + 44;
        // 0xFF9C read as signed 16 bits is −100 tenths, −10.0 °C.
        QTest::newRow("0xFF 0x9C") << two << 0 << 2 << 24 << 0 << example << 2 << 3 << false << false << 0 << 1
                                   << -10.0f << example << kFirst + 44;
        QTest::newRow("0x80 0x00") << two << 0 << 2 << 24 << 0 << example << 2 << 3 << false << false << 0 << 2
                                   << -3276.8f << example << kFirst + 44;
        // Index 11 is record 2, channel 3 (4 × 2 + 3), holding 1 tenth. Two 2 s intervals put it 4
        // s after the start.
        QTest::newRow("third record, T4") << two << 0 << 2 << 24 << 0 << example << 2 << 3 << false << false << 0 << 11
                                          << 0.1f << example.addSecs(4) << kFirst + 44;
        QTest::newRow("°F 0x03E8") << two << 0 << 2 << 24 << 1 << second << 90 << 3 << false << true << 3 << 0 << f100
                                   << second << -1;
        // Index 8 is record 2, channel 0, 1020 tenths °F. Two 90 s intervals put it 180 s after
        // the start.
        QTest::newRow("90 s interval") << two << 0 << 2 << 24 << 1 << second << 90 << 3 << false << true << 3 << 8
                                       << f102 << second.addSecs(180) << -1;

        // Only the year byte changes; 0x0A is not BCD, so the year comes from kNow and the month,
        // day and time stay.
        QTest::newRow("year 0x0A") << patched(two, kFirst + 3, {0x0A}) << 0 << 2 << 24 << 0
                                   << at(QDate(2026, 7, 15), QTime(13, 5, 59)) << 2 << 3 << false << false << 0 << 0
                                   << 30.0f << at(QDate(2026, 7, 15), QTime(13, 5, 59)) << kFirst + 44;
        // April has no 31st, so the whole start becomes kNow. Sample 4 (record 1, channel 0, 301
        // tenths) then lies 2 s after it.
        QTest::newRow("31 April") << patched(two, kFirst + 4, {0x04, 0x31}) << 0 << 2 << 24 << 0 << kNow << 2 << 3
                                  << false << false << 0 << 4 << 30.1f << kNow.addSecs(2) << kFirst + 44;
        QTest::newRow("month 13") << patched(two, kFirst + 4, {0x13}) << 0 << 2 << 24 << 0 << kNow << 2 << 3 << false
                                  << false << 0 << 0 << 30.0f << kNow << kFirst + 44;
        // A non-BCD hour takes kNow's hour, 9, and keeps the minute and second.
        QTest::newRow("hour not BCD") << patched(two, kFirst + 6, {0x1A}) << 0 << 2 << 24 << 0
                                      << at(QDate(2009, 7, 15), QTime(9, 5, 59)) << 2 << 3 << false << false << 0 << 0
                                      << 30.0f << at(QDate(2009, 7, 15), QTime(9, 5, 59)) << kFirst + 44;
        // 0x24 is valid BCD, but hour 24 does not exist, so here the whole start falls back.
        QTest::newRow("hour 24") << patched(two, kFirst + 6, {0x24}) << 0 << 2 << 24 << 0 << kNow << 2 << 3 << false
                                 << false << 0 << 0 << 30.0f << kNow << kFirst + 44;
        // Minute 0x7F and second 0xFA both fail BCD and take kNow's 30 and 0.
        QTest::newRow("minute, second not BCD")
            << patched(two, kFirst + 7, {0x7F, 0xFA}) << 0 << 2 << 24 << 0 << at(QDate(2009, 7, 15), QTime(13, 30, 0))
            << 2 << 3 << false << false << 0 << 0 << 30.0f << at(QDate(2009, 7, 15), QTime(13, 30, 0)) << kFirst + 44;

        const QDateTime emptyStart = at(QDate(2011, 5, 6), QTime(7, 8, 9));
        // An empty set ahead of a one-record set gives 4 samples in all, and set 1 starts 20 bytes
        // after set 0.
        const QByteArray emptyFirst = imageOf({makeSet(emptyStart, 2, {}),
                                               makeSet(example, 2, {{300, -100, -32768, 1}})});
        // A sample of -1 skips the value check, since set 0 has no values.
        QTest::newRow("record count 0") << emptyFirst << 0 << 2 << 4 << 0 << emptyStart << 2 << 0 << false << false
                                        << 0 << -1 << 0.0f << QDateTime() << kFirst + 20;
        QTest::newRow("behind an empty set") << emptyFirst << 0 << 2 << 4 << 1 << example << 2 << 1 << false << false
                                             << 0 << 0 << 30.0f << example << -1;

        const QDateTime manyStart = at(QDate(2012, 12, 12), QTime(12, 12, 12));
        const QByteArray many = manyEmptySets(4000);
        // 4000 sets parse with no samples, and set 3999 begins 20 × 3999 bytes after kFirst.
        QTest::newRow("4000 sets") << many << 0 << 4000 << 0 << 3998 << manyStart << 1 << 0 << false << false << 0
                                   << -1 << 0.0f << QDateTime() << kFirst + 20 * 3999;
        // One set over the limit fails with code 2, and the store must keep its earlier load.
        QTest::newRow("4001 sets") << withCount(many, 4001) << 2 << 0 << 0 << 0 << QDateTime() << 0 << 0 << false
                                   << false << 0 << -1 << 0.0f << QDateTime() << -1;
        QTest::newRow("0 sets") << withCount(two, 0) << 6 << 0 << 0 << 0 << QDateTime() << 0 << 0 << false << false
                                << 0 << -1 << 0.0f << QDateTime() << -1;
        // Nine bytes end inside the count field, which fails with code 6 just as a count of zero
        // does.
        QTest::newRow("shorter than the count") << two.left(9) << 6 << 0 << 0 << 0 << QDateTime() << 0 << 0 << false
                                                << false << 0 << -1 << 0.0f << QDateTime() << -1;

        // Images that end before their sets do keep what is complete.
        QTest::newRow("records past the end")
            << two.left(kFirst + 18 + 2 * 8 + 5) << 0 << 1 << 8 << 0 << example << 2 << 2 << true << false << 0 << 7
            << 0.1f << example.addSecs(2) << -1;
        // The image ends ten bytes into the second header, so only the first set is kept whole and
        // the count drops to 1.
        QTest::newRow("header past the end") << two.left(kFirst + 44 + 10) << 0 << 1 << 12 << 0 << example << 2 << 3
                                             << false << false << 0 << 8 << 30.2f << example.addSecs(4) << -1;
        // Only the second set's end mark is cut off; its records are all present, so it is not
        // reported as truncated.
        QTest::newRow("end mark past the end") << two.left(kFirst + 44 + 18 + 24) << 0 << 2 << 24 << 1 << second << 90
                                               << 3 << false << true << 3 << 0 << f100 << second << -1;
        // The image ends one byte short of the first 18-byte header, so nothing is complete and
        // the parse fails.
        QTest::newRow("first header past the end") << two.left(kFirst + 17) << 6 << 0 << 0 << 0 << QDateTime() << 0
                                                   << 0 << false << false << 0 << -1 << 0.0f << QDateTime() << -1;
        // The count says three: the third set is read from erased memory, up to the end.
        const int third = kFirst + 88;
        // The third header is at kFirst + 88, and its records run in whole 8-byte steps to the end
        // of the 131072-byte image. Any bytes left over are dropped.
        const int erasedRecords = (131072 - third - 18) / 8;
        // Erased bytes are all 0xFF: the date falls back to kNow, the interval reads 255 min 255
        // s, the °F flag is set, the type is 15, and each 0xFFFF sample is −0.1 °F.
        QTest::newRow("count beyond the sets")
            << withCount(two, 3) << 0 << 3 << 24 + 4 * erasedRecords << 2 << kNow << 255 * 60 + 255 << erasedRecords
            << true << true << 15 << 0 << (-0.1f - 32.0f) * 5.0f * (1.0f / 9.0f) << kNow << -1;
    }

    void parse()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, code);
        QFETCH(int, sets);
        QFETCH(int, total);
        QFETCH(int, set);

        // The sets of an earlier load, which a failed parse must leave alone.
        DataSetStore store;
        // The demo sets are loaded first, so a failing image can be checked against the store's
        // earlier content.
        QCOMPARE(store.parse(imageOf(sim::demoDataSets()), kNow), 0);
        const std::vector<float> previousValues = store.sampleValues();
        const int previousSets = store.count();

        QCOMPARE(store.parse(image, kNow), code);
        if (code != 0) {
            // On failure, the set count and the flat samples must equal those of the earlier load.
            QCOMPARE(store.count(), previousSets);
            QVERIFY(store.sampleValues() == previousValues);
            return;
        }
        QCOMPARE(store.count(), sets);
        QCOMPARE(int(store.sampleValues().size()), total);
        // Values and times run in parallel, one time per value.
        QCOMPARE(int(store.sampleTimes().size()), total);

        const DataSet *s = store.dataSet(set);
        QVERIFY(s);
        QTEST(fromDayCount(s->startTime), "start");
        QTEST(s->intervalSeconds, "interval");
        QTEST(s->recordCount, "records");
        QTEST(s->truncated(), "cut");
        QTEST(s->unitFlag, "unit");
        QTEST(s->thermocoupleType, "type");
        // The end position is the second byte of the end mark, counted from the records kept, so
        // it holds for cut sets as well.
        QCOMPARE(s->endPosition, s->headerPosition + 8 * s->recordCount + 19);
        // There are four samples per record.
        QCOMPARE(store.sampleRange(set).count, 4 * s->recordCount);

        QFETCH(int, sample);
        // Rows for sets without records pass -1 here.
        if (sample >= 0) {
            const auto values = store.values(set);
            const auto times = store.times(set);
            QVERIFY(sample < int(values.size()));
            QTEST(values[std::size_t(sample)], "value");
            QTEST(fromDayCount(times[std::size_t(sample)]), "time");
        }
        QFETCH(int, next);
        // A next of -1 skips this check, which also keeps it off rows whose checked set is the
        // last one.
        if (next >= 0)
            QCOMPARE(store.dataSet(set + 1)->headerPosition, next);
    }

    // The same two bytes give the same float live and from the logger, bit for bit, and the
    // float is the tenths scaled in double and rounded once (0x0009 is 0.9f, not the float
    // step above it that float(9) * 0.1f gives).
    void sameBytesLiveAndLogged_data()
    {
        QTest::addColumn<int>("hi");
        QTest::addColumn<int>("lo");
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<quint32>("bits"); // of the float in °C
        // hi and lo form a signed count of tenths; bits is the pattern of the float expected from
        // it.
        QTest::newRow("0x0009 0.9") << 0x00 << 0x09 << false << 0x3f666666u;
        QTest::newRow("0x000D 1.3") << 0x00 << 0x0D << false << 0x3fa66666u;
        QTest::newRow("0xFE74 -39.6") << 0xFE << 0x74 << false << 0xc21e6666u;
        QTest::newRow("0x012C 30.0") << 0x01 << 0x2C << false << 0x41f00000u;
        QTest::newRow("0x8000 -3276.8") << 0x80 << 0x00 << false << 0xc54ccccdu;
        QTest::newRow("0x7FFF 3276.7") << 0x7F << 0xFF << false << 0x454ccb33u;
        // With the flag set, the tenths are °F and are converted to °C before the bits are
        // compared.
        QTest::newRow("0xFE74 -39.6 F") << 0xFE << 0x74 << true << 0xc21f1c72u;
        QTest::newRow("0x0849 212.1 F") << 0x08 << 0x49 << true << 0x42c81c72u;
    }
    void sameBytesLiveAndLogged()
    {
        QFETCH(int, hi);
        QFETCH(int, lo);
        QFETCH(bool, fahrenheit);
        QFETCH(quint32, bits);

        // Live: T1 at frame bytes 9 and 10, °F by bit 7 of byte 2.
        std::array<std::uint8_t, 64> frame{};
        // The frame is bounded by 0x02 and 0x03 at bytes 0 and 63, and all bytes not set stay
        // zero.
        frame[0] = 0x02;
        frame[63] = 0x03;
        frame[2] = fahrenheit ? 0x80 : 0x00;
        frame[9] = std::uint8_t(hi);
        frame[10] = std::uint8_t(lo);
        const float live = decodeLiveFrame(frame.data()).temperature[0];

        // Logged: T1 of the first record of the °C set, or of the °F set behind it.
        const int set = fahrenheit ? 1 : 0;
        // The °C set starts at kFirst, and the °F set, behind three 8-byte records, at kFirst +
        // 44.
        const int header = fahrenheit ? kFirst + 44 : kFirst;
        DataSetStore store;
        // Header + 18 is T1 of the first record, high byte first.
        QCOMPARE(store.parse(patched(twoSets(), header + 18, {hi, lo}), kNow), 0);
        QCOMPARE(store.dataSet(set)->unitFlag, fahrenheit);
        const float logged = store.values(set)[0];

        // bit_cast compares exact bit patterns, so a single rounding step of difference fails the
        // test.
        QCOMPARE(std::bit_cast<quint32>(live), bits);
        QCOMPARE(std::bit_cast<quint32>(logged), bits);
    }

    // The flat layout the chart takes: set n's samples start at 4 × the records before it,
    // point-major, four channels sharing one time.
    void storeLayout()
    {
        VirtualClock clock(kNow);
        SimulatedMeter sim(clock);
        DataSetStore store;
        // The image is written straight into the store, and parseMemoryImage takes its fallback
        // time from the clock.
        store.memoryImage() = toBytes(sim.memoryImage());
        QCOMPARE(store.parseMemoryImage(clock), 0);
        // Parsing leaves the full 131072-byte image in place.
        QCOMPARE(int(store.memoryImage().size()), 131072); // the caller empties it

        const auto demo = sim::demoDataSets();
        QCOMPARE(store.count(), int(demo.size()));
        int first = 0;
        for (int n = 0; n < store.count(); ++n) {
            const DataSet &set = *store.dataSet(n);
            const auto &expected = demo[std::size_t(n)];
            QCOMPARE(set.recordCount, int(expected.records.size()));
            QCOMPARE(set.unitFlag, expected.header.fahrenheit);
            QCOMPARE(fromDayCount(set.startTime), expected.header.start);
            QCOMPARE(store.sampleRange(n).first, first);
            const auto values = store.values(n);
            const auto times = store.times(n);
            // Each set's values are a view into the flat vector at its first sample, not a copy.
            QCOMPARE(values.data(), store.sampleValues().data() + first);
            // Every 37th record is checked, which spreads samples across each set without visiting
            // every point.
            for (int p = 0; p < set.recordCount; p += 37) {
                for (int ch = 0; ch < 4; ++ch) {
                    const auto i = std::size_t(4 * p + ch);
                    // Tenths are scaled in double and rounded to float once, the rule
                    // sameBytesLiveAndLogged pins down.
                    float want = float(expected.records[std::size_t(p)][std::size_t(ch)] * 0.1);
                    if (set.unitFlag)
                        want = (want - 32.0f) * 5.0f * (1.0f / 9.0f);
                    QCOMPARE(values[i], want);
                    // All four channels of record p share the time start + p × interval.
                    QCOMPARE(fromDayCount(times[i]), expected.header.start.addSecs(qint64(p) * set.intervalSeconds));
                }
            }
            first += 4 * set.recordCount;
        }
        QCOMPARE(int(store.sampleValues().size()), first);
        // Out-of-range indices give a null set, an empty range and an empty view rather than
        // failing.
        QVERIFY(!store.dataSet(-1) && !store.dataSet(store.count()));
        QCOMPARE(store.sampleRange(store.count()).count, 0);
        QVERIFY(store.values(99).empty());
    }

    void setTexts_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("intervalText");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<double>("degrees");
        QTest::newRow("2 s, type K") << 2 << 0x00 << 0 << "00:02" << "K" << 0.0;
        QTest::newRow("90 s, -1.0") << 90 << 0x01 << -10 << "01:30" << "J" << -1.0;
        // Flag 0x10 marks °F, so the −10-tenth offset is scaled by 5/9 with no 32 subtracted.
        QTest::newRow("°F offset -0.6") << 4500 << 0x12 << -10 << "75:00" << "E" << -10 * 5 * (1.0 / 90);
        // Minutes above 99 are written with three digits.
        QTest::newRow("6000 s, type 3") << 6000 << 0x03 << 25 << "100:00" << "T" << 2.5;
        QTest::newRow("type nibble 7") << 59 << 0x07 << 1 << "00:59" << "K" << 0.1;
    }
    void setTexts()
    {
        QFETCH(int, interval);
        QFETCH(int, flags);
        QFETCH(int, offset);
        // One record with start kNow; the interval, flags and offset bytes are overwritten next.
        QByteArray image = imageOf({makeSet(kNow, 1, {{0, 0, 0, 0}})});
        // Bytes 9 and 10 are the interval's minutes and seconds, and byte 11 holds the flags.
        // Their low nibble picks the type: 0 K, 1 J, 2 E, 3 T, while 7 gives K.
        put(image, kFirst + 9, {interval / 60, interval % 60, flags});
        // Byte 15 holds the offset as a signed byte of tenths, so −10 is written as 0xF6 and read
        // back as −1.0.
        put(image, kFirst + 15, {offset & 0xFF});
        DataSetStore store;
        QCOMPARE(store.parse(image, kNow), 0);
        const DataSet &set = *store.dataSet(0);
        QTEST(set.intervalText(), "intervalText");
        QTEST(set.thermocoupleLetter(), "letter");
        QFETCH(double, degrees);
        // The °F case is a quotient, so it is compared within 1e-12. Passing 4 instead of 1 gives
        // 0.0 in every row.
        QVERIFY(qAbs(set.offsetDegrees(1) - degrees) < 1e-12);
        QCOMPARE(set.offsetDegrees(4), 0.0);
    }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestMemoryImage)
#include "test_memoryimage.moc"
