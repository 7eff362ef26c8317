// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated meter as the program meets it over DeviceAccess: identity, the LCD image of
// its own readings, keys, the logger, the download read-out, the setup commands and the
// faults a test can inject.
#include "meter/LiveFrame.h"
#include "sim/SimUnplugSwitch.h"
#include "sim/SimulatedMeter.h"

#include <QTest>

#include <csignal>
#include <cstring>

using namespace qx;
using Call = SimulatedMeter::Call;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Test fixture shared by every slot: a virtual clock fixed at a start time and a simulated meter
// driven by that clock. The constructor leaves an open handle, so commands work at once.
struct Rig {
    VirtualClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0))};
    // Built after clock, because members are initialised in declaration order and the meter takes
    // the clock by reference.
    SimulatedMeter sim{clock};

    Rig()
    {
        // The tests compare digits and logged values against the exact readings they set with
        // setReading, so those readings must stay put.
        sim.setAutoReadings(false);
        // Opens with the meter's own vendor and product ids; unplugSwitch relies on this open
        // leaving exactly one handle.
        sim.openDevice(kMeterVendorId, kMeterProductId);
    }
    // Sends one command report (and a data block), reads `length` bytes; empty when no reply.
    Bytes exchange(char command, int length, std::array<std::uint8_t, 4> params = {},
                   const Bytes &block = {})
    {
        // Seven-byte command report: 0x02 start, the command letter, four parameter bytes, 0x03
        // end mark. faults shows that the same report with 0x04 as its end mark is accepted but
        // never answered.
        const std::uint8_t report[7] = {0x02, std::uint8_t(command), params[0], params[1],
                                        params[2], params[3], 0x03};
        // Each step that returns nonzero gives an empty result, so callers test empty() for every
        // kind of missing answer: lost reply, stall, unplug, or a command that needs a block.
        if (sim.writeCommand(7, report) != 0)
            return {};
        // The block follows the command only when one is given; 't' sent without its block is
        // expected to get no reply at all.
        if (!block.empty() && sim.writeData(int(block.size()), block.data()) != 0)
            return {};
        // Sized to the requested length and zeroed; faults shows the meter pads a shorter reply
        // with zeros up to this length.
        Bytes reply(std::size_t(length), 0);
        if (sim.readReply(length, reply.data()) != 0)
            return {};
        return reply;
    }
    // Asks 'A' for the 64-byte LCD frame. A short frame or bad marks gives a default LiveState, so
    // the comparisons that follow fail instead of decoding garbage.
    LiveState live()
    {
        const Bytes frame = exchange('A', 64);
        if (frame.size() != 64 || !liveFrameMarksValid(frame.data()))
            return {};
        return decodeLiveFrame(frame.data());
    }
};

// The size check makes an empty reply never count as OK. Most commands answer 0x02, the command
// letter, then "OK", so callers pass 2; the info reply 'X' carries it at 0.
bool okAt(const Bytes &reply, std::size_t at)
{
    return reply.size() > at + 1 && reply[at] == 'O' && reply[at + 1] == 'K';
}

// largeDigit holds four glyph codes per channel, left to right; channel 2, for example, reads
// indices 8 to 11.
QList<int> glyphs(const LiveState &s, int channel)
{
    QList<int> out;
    for (int d = 0; d < 4; ++d)
        out << s.largeDigit[std::size_t(4 * channel + d)];
    return out;
}

// 24-bit big-endian value in image bytes 10 to 12. It points at the last used byte, which is the
// final byte of the last set's end mark, as memoryImageLayout checks.
int fillPointer(const Bytes &image) { return image[10] << 16 | image[11] << 8 | image[12]; }
// 16-bit big-endian set count in image bytes 8 and 9.
int setCount(const Bytes &image) { return image[8] << 8 | image[9]; }

// ClockBlock for a date and time, each field in BCD.
Bytes clockBlock(std::uint8_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                 std::uint8_t second)
{
    // Byte offsets as the meter reads them: second 0, minute 1, hour 2, day 3, month 4, year 6,
    // with bytes 5 and 7 left zero and the "rtc" mark at 8 to 10.
    Bytes b(32, 0);
    b[0] = second;
    b[1] = minute;
    b[2] = hour;
    b[3] = day;
    b[4] = month;
    b[6] = year;
    b[8] = 'r';
    b[9] = 't';
    b[10] = 'c';
    return b;
}

// Starts with the "ALL" mark that 's' checks; setupCommands replaces the first byte with 'X' and
// expects the whole block refused.
Bytes defaultSettingsBlock()
{
    return {'A', 'L', 'L', 0x00, 0x00, 0xD4, 0xFF, 0xFC, 0x00, 0x00, 0x00, 0x0A, 0xFF, 0x00, 0x02, 0x14,
            0,   0,   0x00, 0,   0,    0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0x02, 0};
}

// These four tables are indexed by channel 0 to 3 to pick that channel's decimal point, minus sign
// and unit indicators.
constexpr std::array<Indicator, 4> kPoint = {Indicator::T1Point, Indicator::T2Point, Indicator::T3Point,
                                             Indicator::T4Point};
constexpr std::array<Indicator, 4> kMinus = {Indicator::T1Minus, Indicator::T2Minus, Indicator::T3Minus,
                                             Indicator::T4Minus};
constexpr std::array<Indicator, 4> kFahrenheit = {Indicator::T1Fahrenheit, Indicator::T2Fahrenheit,
                                                  Indicator::T3Fahrenheit, Indicator::T4Fahrenheit};
constexpr std::array<Indicator, 4> kCelsius = {Indicator::T1Celsius, Indicator::T2Celsius, Indicator::T3Celsius,
                                               Indicator::T4Celsius};

} // namespace

// Each slot builds its own Rig, so no meter state passes from one test to the next.
class TestSim : public QObject {
    Q_OBJECT
private slots:
    // 'K' answers 32 bytes, with the three model digits at offsets 23 to 25; setModelDigits
    // changes only what later replies carry.
    void identity()
    {
        Rig rig;
        Bytes r = rig.exchange('K', 32);
        QCOMPARE(int(r.size()), 32);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&r[23]), 3), QByteArray("736"));
        rig.sim.setModelDigits("735");
        r = rig.exchange('K', 32);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&r[23]), 3), QByteArray("735"));
    }

    // Each row sets one channel and lists the four large glyphs expected for it, the point and
    // minus indicators, and the channel status byte.
    void liveFrameShowsOwnReadings_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<double>("celsius");
        QTest::addColumn<bool>("fahrenheit");
        QTest::addColumn<int>("flag"); // 0 none, 1 over range, 2 no reading
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("point");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<int>("status");
        // Glyph codes 0 to 9 are the digits themselves; 16, 17 and 18 are the only other glyphs
        // these rows use.
        const int b = 16, m = 17, L = 18; // blank, minus, letter L
        // Below 1000 one decimal is shown with the point lit: 23.4 becomes blank, 2, 3, 4.
        QTest::newRow("T1 23.4") << 0 << 23.4 << false << 0 << QList<int>{b, 2, 3, 4} << true << false << 0;
        // The sign is an indicator, not a glyph: -5.2 shows as blank, blank, 5, 2 with the
        // channel's minus lit.
        QTest::newRow("T2 negative") << 1 << -5.2 << false << 0 << QList<int>{b, b, 5, 2} << true << true << 0;
        QTest::newRow("T3 123.4") << 2 << 123.4 << false << 0 << QList<int>{1, 2, 3, 4} << true << false << 0;
        QTest::newRow("T4 below one") << 3 << 0.5 << false << 0 << QList<int>{b, b, 0, 5} << true << false << 0;
        QTest::newRow("T1 no decimals from 1000") << 0 << 1234.0 << false << 0 << QList<int>{1, 2, 3, 4} << false
                                                  << false << 0;
        // 20 °C is 68.0 °F, shown as blank, 6, 8, 0. Below, -30 °C is -22.0 °F, shown as blank, 2,
        // 2, 0 with minus lit.
        QTest::newRow("T2 in F") << 1 << 20.0 << true << 0 << QList<int>{b, 6, 8, 0} << true << false << 0;
        QTest::newRow("T4 negative F") << 3 << -30.0 << true << 0 << QList<int>{b, 2, 2, 0} << true << true << 0;
        // Over range shows the fixed "0L" pattern with status 0x04; no reading shows four minus
        // glyphs with status 0x80. Neither lights the point.
        QTest::newRow("T3 OL") << 2 << 25.0 << false << 1 << QList<int>{b, 0, L, b} << false << false << 0x04;
        QTest::newRow("T4 no reading") << 3 << 25.0 << false << 2 << QList<int>{m, m, m, m} << false << false
                                       << 0x80;
    }
    void liveFrameShowsOwnReadings()
    {
        QFETCH(int, channel);
        QFETCH(double, celsius);
        QFETCH(bool, fahrenheit);
        QFETCH(int, flag);
        QFETCH(QList<int>, expected);
        QFETCH(bool, point);
        QFETCH(bool, minus);
        QFETCH(int, status);
        Rig rig;
        // Every channel gets a known value first, so the neighbour check further down can expect
        // 11.1 °C (blank, 1, 1, 1), or 51.98 °F rounded to 52.0 (blank, 5, 2, 0).
        for (int ch = 0; ch < 4; ++ch)
            rig.sim.setReading(ch, 11.1);
        rig.sim.setReading(channel, celsius);
        // Both flags are written on every row, so flag 0 leaves the channel with a plain reading.
        rig.sim.setOverRange(channel, flag == 1);
        rig.sim.setOpen(channel, flag == 2);
        // On a fresh meter, 'C' answered OK switches the display to Fahrenheit for the rows that
        // ask for it.
        if (fahrenheit)
            QVERIFY(okAt(rig.exchange('C', 32), 2));

        const LiveState s = rig.live();
        QCOMPARE(glyphs(s, channel), expected);
        QCOMPARE(s.on(kPoint[std::size_t(channel)]), point);
        QCOMPARE(s.on(kMinus[std::size_t(channel)]), minus);
        // Only rows with a flag set status bits; every plain reading expects 0.
        QCOMPARE(int(s.channelStatus), status);
        QCOMPARE(s.fahrenheit, fahrenheit);
        QCOMPARE(s.on(kFahrenheit[std::size_t(channel)]), fahrenheit);
        QCOMPARE(s.on(kCelsius[std::size_t(channel)]), !fahrenheit);
        // The decoded temperature is compared in Celsius even on Fahrenheit rows. The 0.06
        // tolerance covers the one-decimal rounding of the displayed value.
        if (flag == 0)
            QVERIFY(std::abs(s.temperature[std::size_t(channel)] - celsius) < 0.06);
        // The neighbours are untouched by the channel under test.
        const int other = (channel + 1) % 4;
        const QList<int> neighbour = fahrenheit ? QList<int>{16, 5, 2, 0} : QList<int>{16, 1, 1, 1};
        QCOMPARE(glyphs(s, other), neighbour);
        QVERIFY(s.on(Indicator::T1Label) && s.on(Indicator::T4Label) && s.on(Indicator::TypeCaption));
        QVERIFY(s.on(Indicator::TypeK) && s.on(Indicator::Battery3));
    }

    void keys()
    {
        {
            Rig rig;
            // Every key command must be answered with 0x02, its own letter, then "OK". QVERIFY2
            // names the failing key.
            for (char key : QByteArray("HCERMNBm")) {
                const Bytes r = rig.exchange(key, 32);
                QVERIFY2(okAt(r, 2) && r[0] == 0x02 && r[1] == std::uint8_t(key), QByteArray(1, key).constData());
            }
        }
        // A new rig, because pressing every key above left hold, max/min and recall states behind.
        Rig fresh;
        SimulatedMeter &sim = fresh.sim;

        // HOLD freezes the digits and the readings.
        sim.setReading(0, 23.4);
        // HOLD is taken while 23.4 is shown; the reading then changes and a second passes, yet
        // digits and decoded temperature keep 23.4 until the second 'H' releases the hold to show
        // 30.0.
        fresh.exchange('H', 32);
        sim.setReading(0, 30.0);
        fresh.clock.advance(1000);
        LiveState s = fresh.live();
        QVERIFY(s.on(Indicator::Hold));
        QCOMPARE(glyphs(s, 0), (QList<int>{16, 2, 3, 4}));
        QVERIFY(std::abs(s.temperature[0] - 23.4f) < 0.01);
        fresh.exchange('H', 32);
        s = fresh.live();
        QVERIFY(!s.on(Indicator::Hold));
        QCOMPARE(glyphs(s, 0), (QList<int>{16, 3, 0, 0}));

        // MAX/MIN/AVG: flashing first, then MAX, MIN, AVG, MAX; N leaves.
        sim.setReading(0, 20.0);
        // The first 'M' only starts the flashing mode. The readings 20, 30 and 25, each held for a
        // second, are what the later steps check against.
        fresh.exchange('M', 32);
        s = fresh.live();
        QVERIFY(s.maxMinAvgFlashMode && s.maxMinAvgFlash);
        fresh.clock.advance(1000);
        sim.setReading(0, 30.0);
        fresh.clock.advance(1000);
        sim.setReading(0, 25.0);
        fresh.clock.advance(1000);
        const struct {
            Indicator lit;
            double low, high;
        } steps[] = {{Indicator::Max, 30.0, 30.0}, {Indicator::Min, 20.0, 20.0}, {Indicator::Avg, 20.1, 29.9},
                     {Indicator::Max, 30.0, 30.0}};
        for (const auto &step : steps) {
            fresh.exchange('M', 32);
            s = fresh.live();
            QVERIFY(!s.maxMinAvgFlashMode);
            // Exactly one of the three indicators is lit at each step.
            QCOMPARE(int(s.on(Indicator::Max)) + int(s.on(Indicator::Min)) + int(s.on(Indicator::Avg)), 1);
            QVERIFY(s.on(step.lit));
            QVERIFY(s.temperature[0] >= step.low - 0.01 && s.temperature[0] <= step.high + 0.01);
        }
        // 'N' leaves MAX/MIN/AVG, and the display shows the current reading of 25.0 again.
        fresh.exchange('N', 32);
        s = fresh.live();
        QVERIFY(!s.on(Indicator::Max) && !s.on(Indicator::Min) && !s.on(Indicator::Avg));
        QVERIFY(std::abs(s.temperature[0] - 25.0f) < 0.01);

        // MEM stores what is shown, RECALL brings it back with its place number.
        fresh.exchange('m', 32);
        sim.setReading(0, 40.0);
        fresh.exchange('R', 32);
        s = fresh.live();
        QVERIFY(s.on(Indicator::Mem) && s.on(Indicator::Recall));
        QCOMPARE(glyphs(s, 0), (QList<int>{16, 2, 5, 0}));
        QCOMPARE(int(s.smallDigit[0]), 0);
        QCOMPARE(int(s.smallDigit[1]), 1);
        fresh.exchange('R', 32);
        QVERIFY(!fresh.live().on(Indicator::Recall));
    }

    void loggerRecordsAsTimePasses()
    {
        Rig rig;
        SimulatedMeter &sim = rig.sim;
        // Erasing first puts the new set at 0xB00. The interval parameters 0x00, 0x05 mean 0
        // minutes 5 seconds.
        QVERIFY(okAt(rig.exchange('e', 32), 2));
        QVERIFY(okAt(rig.exchange('I', 32, {0x00, 0x05}), 2));
        sim.setReading(0, 21.5);
        sim.setReading(1, -3.0);
        sim.setReading(2, 11.1);
        sim.setOpen(3, true);
        rig.exchange('E', 32);
        // Starting with 'E' lights REC and sets the recording flag in the frame.
        QVERIFY(rig.live().loggerRecording && rig.live().on(Indicator::Rec));
        rig.clock.advance(20000); // records at 0, 5, 10, 15 and 20 s
        // A second 'E' stops the recording.
        rig.exchange('E', 32);
        QVERIFY(!sim.loggerRecording());

        // The set header holds these fields: 0xA5 at 0, interval minutes and seconds at 9 and 10,
        // the record count at 12 and 13, and the BCD start time at 3 to 8.
        const Bytes &image = sim.memoryImage();
        const int set = 0xB00;
        QCOMPARE(setCount(image), 1);
        QCOMPARE(int(image[set]), 0xA5);
        QCOMPARE(int(image[set + 9]), 0);
        QCOMPARE(int(image[set + 10]), 5);
        QCOMPARE(image[set + 12] << 8 | image[set + 13], 5);
        // 2026-03-14 09:30:00 in BCD.
        QCOMPARE(Bytes(image.begin() + set + 3, image.begin() + set + 9),
                 (Bytes{0x26, 0x03, 0x14, 0x09, 0x30, 0x00}));
        // Each record is four big-endian 16-bit values in tenths: 21.5 is 215 = 0x00D7, -3.0 is
        // -30 = 0xFFE2, 11.1 is 111 = 0x006F, and no reading is 0x8000. The last record ends at
        // set + 18 + 40.
        const int end = set + 18 + 5 * 8;
        // 21.5, -3.0, 11.1 and no reading.
        QCOMPARE(Bytes(image.begin() + end - 8, image.begin() + end),
                 (Bytes{0x00, 0xD7, 0xFF, 0xE2, 0x00, 0x6F, 0x80, 0x00}));
        // The end mark 0x5A 0xA5 follows the last record, and the fill pointer lands on its second
        // byte.
        QCOMPARE(int(image[end]), 0x5A);
        QCOMPARE(int(image[end + 1]), 0xA5);
        QCOMPARE(fillPointer(image), end + 1);

        // A memory with room for a few records: the recording fills it and flashes FULL.
        sim::DataSet big;
        big.header.start = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        // The built set runs from 0xB00 to byte 130755. After the new set's 18-byte header, only
        // 42 bytes are left below 130816, room for five 8-byte records at a one-second interval.
        big.records.assign(15990, sim::Record{100, 100, 100, 100});
        sim.setMemoryImage(SimulatedMeter::buildMemoryImage({big}));
        QVERIFY(okAt(rig.exchange('I', 32, {0x00, 0x01}), 2));
        rig.exchange('E', 32);
        rig.clock.advance(60000);
        QVERIFY(sim.recordFull());
        const LiveState s = rig.live();
        QVERIFY(s.loggerRecording && s.recordFull && s.on(Indicator::Full) && s.on(Indicator::Rec));
        const int last = fillPointer(sim.memoryImage());
        // 130816 is 131072 minus 256. The last fill position must leave no room for one more
        // 8-byte record below that limit.
        QVERIFY(last < 130816 && last + 8 >= 130816); // the top 256 bytes stay free
        // Two sets: the built one and the recording that ran out of room.
        QCOMPARE(setCount(sim.memoryImage()), 2);
        rig.exchange('E', 32);
        // Stopping the recording also clears the full state.
        QVERIFY(!sim.recordFull() && !sim.loggerRecording());
    }

    void memoryImageLayout()
    {
        sim::DataSet first;
        first.header = {QDateTime(QDate(2009, 7, 15), QTime(13, 5, 59)), 2, 0, false, {0, 0, 0, 0}};
        first.records = {{300, -100, 0, 1}, {301, -101, 0, 1}, {302, -102, 0, 1}};
        sim::DataSet second;
        second.header = {QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)), 90, 3, true, {1, -2, 0, 0}};
        // The image is always the full 131072 bytes, and its sets start at 0xB00.
        const Bytes image = SimulatedMeter::buildMemoryImage({first, second});
        QCOMPARE(int(image.size()), 131072);
        const int at = 0xB00;
        // The 18-byte header holds the 0xA5 0x5A mark, a zero byte, the two-digit year and the
        // rest of the start in BCD, the 2-second interval as 0 minutes 2 seconds, a flag byte, the
        // big-endian record count 3 and four zero bytes.
        QCOMPARE(Bytes(image.begin() + at, image.begin() + at + 18),
                 (Bytes{0xA5, 0x5A, 0x00, 0x09, 0x07, 0x15, 0x13, 0x05, 0x59, 0x00, 0x02, 0x00, 0x00, 0x03, 0x00,
                        0x00, 0x00, 0x00}));
        // First record: 300 is 0x012C, -100 is 0xFF9C, then 0 and 1.
        QCOMPARE(Bytes(image.begin() + at + 18, image.begin() + at + 26),
                 (Bytes{0x01, 0x2C, 0xFF, 0x9C, 0x00, 0x00, 0x00, 0x01}));
        // 18 + 3 × 8 = 42. The first set's end mark is followed at once by the second set's start
        // mark at offset 44.
        QCOMPARE(Bytes(image.begin() + at + 42, image.begin() + at + 46), (Bytes{0x5A, 0xA5, 0xA5, 0x5A}));
        // The interval of 90 seconds is stored in binary as 1 minute and 0x1E seconds, unlike the
        // BCD the 'I' command takes. The four signed values 1 and -2 are stored as single bytes
        // 0x01 and 0xFE.
        QCOMPARE(Bytes(image.begin() + at + 44 + 9, image.begin() + at + 44 + 18),
                 (Bytes{0x01, 0x1E, 0x13, 0x00, 0x00, 0x01, 0xFE, 0x00, 0x00}));
        QCOMPARE(setCount(image), 2);
        // The empty second set takes a header and an end mark, 20 bytes, so the fill pointer is
        // its last byte.
        QCOMPARE(fillPointer(image), at + 44 + 20 - 1);

        // The meter's own memory: its sets follow one another up to the fill pointer.
        VirtualClock clock;
        // A meter built without setMemoryImage starts with its own three sets, which this walk
        // checks.
        SimulatedMeter sim(clock);
        const Bytes &own = sim.memoryImage();
        QCOMPARE(setCount(own), 3);
        int pos = 0xB00;
        QList<int> intervals, flags;
        bool sawOpenChannel = false;
        // Each step reads the record count from header offsets 12 and 13, finds the end mark after
        // 8 bytes per record, and moves to the next set right after it.
        for (int i = 0; i < setCount(own); ++i) {
            QCOMPARE(own[pos] << 8 | own[pos + 1], 0xA55A);
            const int n = own[pos + 12] << 8 | own[pos + 13];
            QVERIFY(n > 10);
            // Interval in seconds from the binary minute and second bytes; the three sets give 2,
            // 60 and 30.
            intervals << own[pos + 9] * 60 + own[pos + 10];
            flags << own[pos + 11];
            const int end = pos + 18 + 8 * n;
            QCOMPARE(own[end] << 8 | own[end + 1], 0x5AA5);
            // The fourth channel of a set's first record holding 0x8000 marks a channel with no
            // reading.
            sawOpenChannel |= own[pos + 18 + 6] == 0x80 && own[pos + 18 + 7] == 0x00;
            pos = end + 2;
        }
        QCOMPARE(fillPointer(own), pos - 1);
        QCOMPARE(intervals, (QList<int>{2, 60, 30}));
        QVERIFY(flags.contains(0x11)); // type J in °F
        QVERIFY(sawOpenChannel);
    }

    void downloadReadOut()
    {
        Rig rig;
        SimulatedMeter &sim = rig.sim;
        const Bytes image = sim.memoryImage();
        // 'P' with n = 1 (params 0x00 0x01) answers 36 bytes: data block n - 1, here image bytes 0
        // to 31, then a four-byte trailer that starts with n.
        Bytes first = rig.exchange('P', 36, {0x00, 0x01});
        QCOMPARE(int(first.size()), 36);
        QCOMPARE(Bytes(first.begin(), first.begin() + 32), Bytes(image.begin(), image.begin() + 32));
        QCOMPARE(Bytes(first.begin() + 32, first.end()), (Bytes{0x00, 0x01, 0x04, 0x05}));
        // The first block holds the image header, so the fill pointer can be read from it. Fill
        // pointer + 1 is rounded up to whole 32-byte blocks: a fill pointer of 9999, for example,
        // gives 10016.
        const int length = ((fillPointer(first) + 1) + 31) / 32 * 32;
        QVERIFY(length > 32 * 300);

        Bytes downloaded(first.begin(), first.begin() + 32);
        bool lostOne = false;
        while (int(downloaded.size()) < length) {
            // Once seven blocks are in, one reply is lost. The reply to 'r' is thrown away, and
            // the final comparison only passes if the next 'p' still brings the block whose reply
            // was lost.
            if (downloaded.size() == 7 * 32 && !lostOne) {
                // The reply to this 'p' gets lost; 'r' brings the read-out back to it.
                lostOne = true;
                sim.failNext(Call::ReadReply);
                QVERIFY(rig.exchange('p', 36).empty());
                QCOMPARE(int(rig.exchange('r', 36).size()), 36);
                continue;
            }
            const Bytes r = rig.exchange('p', 36);
            QCOMPARE(int(r.size()), 36);
            // Bytes 34 and 35 stay 0x04 0x05 on every 'p' reply.
            QCOMPARE(int(r[34]), 0x04);
            QCOMPARE(int(r[35]), 0x05);
            downloaded.insert(downloaded.end(), r.begin(), r.begin() + 32);
        }
        // After 'q' no read-out is left active.
        QVERIFY(rig.exchange('q', 36).empty()); // no reply to the end of the read-out
        QVERIFY(!sim.readoutActive());
        QCOMPARE(downloaded, Bytes(image.begin(), image.begin() + length));

        // Resuming: selecting block n echoes n, and the next 'p' brings block n.
        const Bytes sel = rig.exchange('P', 36, {0x01, 0x00});
        QCOMPARE(Bytes(sel.begin(), sel.begin() + 32), Bytes(image.begin() + 255 * 32, image.begin() + 256 * 32));
        QCOMPARE(int(sel[32]), 0x01);
        QCOMPARE(int(sel[33]), 0x00);
        const Bytes next = rig.exchange('p', 36);
        QCOMPARE(Bytes(next.begin(), next.begin() + 32), Bytes(image.begin() + 256 * 32, image.begin() + 257 * 32));
        // 'Q' also ends a read-out without a reply.
        QVERIFY(rig.exchange('Q', 36).empty());
        // Outside a read-out 'r' reads an EEPROM cell.
        const Bytes cell = rig.exchange('r', 32, {0x00, 0x00, 0x10});
        QCOMPARE(Bytes(cell.begin(), cell.begin() + 6), (Bytes{0x02, 'r', 0x00, 0x00, 0x10, 0xFF}));
    }

    void setupCommands()
    {
        Rig rig;
        SimulatedMeter &sim = rig.sim;

        // Clock: set, then runs on with the computer's clock.
        QVERIFY(okAt(rig.exchange('t', 32, {}, clockBlock(0x09, 0x07, 0x15, 0x13, 0x05, 0x59)), 2));
        rig.clock.advance(10000);
        Bytes info = rig.exchange('X', 64);
        QVERIFY(okAt(info, 0));
        QCOMPARE(Bytes(info.begin() + 40, info.begin() + 45), (Bytes{0x09, 0x06, 0x13, 0x15, 0x07}));
        QCOMPARE(int(info[46]), 0x09);
        // Day 0x30 of month 0x02 is not a calendar date, so the block is refused.
        QVERIFY(!okAt(rig.exchange('t', 32, {}, clockBlock(0x09, 0x02, 0x30, 0x13, 0x05, 0x59)), 2));
        // Without its data block the clock command gets no reply.
        QVERIFY(rig.exchange('t', 32).empty());

        // Interval in BCD; refused values change nothing.
        const struct {
            std::uint8_t minutes, seconds;
            bool accepted;
        } intervals[] = {{0x01, 0x30, true}, {0x00, 0x00, false}, {0x61, 0x00, false},
                         {0x00, 0x0A, false}, {0x60, 0x00, true}, {0x00, 0x01, true}};
        for (const auto &i : intervals) {
            const int before = sim.intervalSeconds();
            QCOMPARE(okAt(rig.exchange('I', 32, {i.minutes, i.seconds}), 2), i.accepted);
            if (!i.accepted)
                QCOMPARE(sim.intervalSeconds(), before);
        }
        // The last accepted value, 0 minutes 1 second, is the one kept.
        QCOMPARE(sim.intervalSeconds(), 1);
        QVERIFY(okAt(rig.exchange('I', 32, {0x01, 0x30}), 2));
        info = rig.exchange('X', 64);
        // The info reply gives the interval in binary: BCD 0x01 0x30 reads back as 1 and 30.
        QCOMPARE(int(info[13]), 1);
        QCOMPARE(int(info[14]), 30);

        // Erase: no sets, fill pointer before the first set.
        QVERIFY(okAt(rig.exchange('e', 32), 2));
        info = rig.exchange('X', 64);
        // Info bytes 8 to 12 mirror the image header: set count 0, and fill pointer 0x000AFF, one
        // byte before the first set at 0xB00.
        QCOMPARE(Bytes(info.begin() + 8, info.begin() + 13), (Bytes{0x00, 0x00, 0x00, 0x0A, 0xFF}));
        QCOMPARE(setCount(sim.memoryImage()), 0);

        // Settings block; a block without its mark is refused whole.
        Bytes block = defaultSettingsBlock();
        block[3] = 1;
        block[18] = 3;
        block[22] = 0xFE;
        block[30] = 0;
        // The block's other bytes come back in the info reply at the same offsets. Byte 18 = 3
        // becomes settings().type 3 and lights the TypeT indicator.
        QVERIFY(okAt(rig.exchange('s', 32, {}, block), 2));
        info = rig.exchange('X', 64);
        QCOMPARE(Bytes(info.begin() + 3, info.begin() + 15),
                 (Bytes{0x01, 0x00, 0xD4, 0xFF, 0xFC, 0x00, 0x00, 0x00, 0x0A, 0xFF, 0x00, 0x02}));
        QCOMPARE(int(info[18]), 3);
        QCOMPARE(int(info[22]), 0xFE);
        QCOMPARE(int(info[30]), 0);
        QCOMPARE(int(info[31]), 105);
        QVERIFY(rig.live().on(Indicator::TypeT) && rig.live().on(Indicator::Alarm));
        block[0] = 'X';
        block[18] = 1;
        // With its mark broken, none of the block is taken: byte 18 = 1 is ignored and the type
        // stays 3.
        QVERIFY(!okAt(rig.exchange('s', 32, {}, block), 2));
        QCOMPARE(sim.settings().type, 3);

        char serial[32];
        // Pre-filled with 'x', so the C-string comparison only passes if readSerialNumber writes a
        // terminating zero.
        std::memset(serial, 'x', sizeof serial);
        QCOMPARE(sim.readSerialNumber(0, serial, 32), 0);
        QCOMPARE(QByteArray(serial), QByteArray("QX7360001"));

        // Calibration values travel as the upper three bytes of a float.
        SimulatedMeter::Calibration cal;
        // Little-endian upper three bytes: 1.0f is 0x3F800000, sent as 00 80 3F; -1.0f is
        // 0xBF800000, sent as 00 80 BF; and in 'Z', 0.5f is 0x3F000000, sent as 00 00 3F.
        cal.gain = {1.0f, -1.0f, 0.0f, 2.0f};
        cal.cjcOffset = {0.5f, 0, 0, 0};
        sim.setCalibration(cal);
        const Bytes y = rig.exchange('Y', 32);
        QCOMPARE(Bytes(y.begin(), y.begin() + 6), (Bytes{0x00, 0x80, 0x3F, 0x00, 0x80, 0xBF}));
        QVERIFY(okAt(y, 28));
        const Bytes z = rig.exchange('Z', 32);
        QCOMPARE(Bytes(z.begin(), z.begin() + 3), (Bytes{0x00, 0x00, 0x3F}));
        QVERIFY(okAt(z, 30));

        // EEPROM cells.
        const Bytes w = rig.exchange('W', 32, {0x00, 0x03, 0xE8, 0x2C});
        QCOMPARE(Bytes(w.begin(), w.begin() + 2), (Bytes{0x02, 'W'}));
        QCOMPARE(int(rig.exchange('r', 32, {0x00, 0x03, 0xE8})[5]), 0x2C);
        QCOMPARE(int(rig.exchange('r', 32, {0x01, 0x00, 0x00})[5]), 0xFF);
        QCOMPARE(int(sim.eepromCell(1000)), 0x2C);
    }

    void faults()
    {
        Rig rig;
        SimulatedMeter &sim = rig.sim;
        std::uint8_t buf[64];

        // failNext fails only the next open: the one after it succeeds, and a wrong vendor id
        // fails on its own.
        sim.failNext(Call::Open);
        QVERIFY(sim.openDevice(kMeterVendorId, kMeterProductId) != 0);
        QCOMPARE(sim.openDevice(kMeterVendorId, kMeterProductId), 0);
        QVERIFY(sim.openDevice(0x1234, kMeterProductId) != 0);

        // A reply lost on the way is gone; the next read times out.
        const std::uint8_t k[7] = {0x02, 'K', 0, 0, 0, 0, 0x03};
        QCOMPARE(sim.writeCommand(7, k), 0);
        sim.failNext(Call::ReadReply);
        QVERIFY(sim.readReply(32, buf) != 0);
        qint64 t0 = rig.clock.tickMs();
        // The lost reply was dropped, so this read waits out readTimeoutMs on the virtual clock.
        QCOMPARE(sim.readReply(32, buf), SimulatedMeter::kTimedOut);
        QCOMPARE(rig.clock.tickMs() - t0, qint64(sim.readTimeoutMs()));

        // Malformed commands and impossible arguments.
        const std::uint8_t badMark[7] = {0x02, 'K', 0, 0, 0, 0, 0x04};
        QCOMPARE(sim.writeCommand(7, badMark), 0);
        // A report with a bad end mark is written without error but leaves no reply waiting.
        QVERIFY(!sim.hasPendingReply());
        QCOMPARE(sim.writeCommand(8, k), SimulatedMeter::kBadArgument);
        QCOMPARE(sim.writeCommand(7, nullptr), SimulatedMeter::kBadArgument);
        sim.writeCommand(7, k);
        // Arguments that are refused do not use up the waiting reply: the 64-byte read below still
        // gets it.
        QCOMPARE(sim.readReply(65, buf), SimulatedMeter::kBadArgument);
        QCOMPARE(sim.readReply(32, nullptr), SimulatedMeter::kBadArgument);
        QCOMPARE(sim.readReply(64, buf), 0); // still there, and padded to the length asked
        // Byte 40 lies past the 32-byte 'K' reply, so it is padding.
        QCOMPARE(int(buf[40]), 0);

        // Latency: one block per write and per read.
        sim.setLatencyPerReport(3);
        t0 = rig.clock.tickMs();
        QCOMPARE(int(rig.exchange('K', 32).size()), 32);
        // 3 ms for the write plus 3 ms for the read of one exchange.
        QCOMPARE(rig.clock.tickMs() - t0, qint64(6));
        sim.setLatencyPerReport(0);

        // Spoiled and dropped replies; a hook failing only some calls.
        sim.setReplyHook([](char c, Bytes &r) {
            if (c == 'K')
                r.clear();
        });
        QVERIFY(rig.exchange('K', 32).empty());
        sim.setReplyHook({});
        // A nonzero value from the hook is the result the call returns, and the log records it
        // with the bytes sent. The failed 'P' starts no read-out.
        sim.setFaultHook([](Call call, const std::uint8_t *bytes, int length) {
            return call == Call::WriteCommand && length == 7 && bytes[1] == 'P' ? 99 : 0;
        });
        const std::uint8_t p[7] = {0x02, 'P', 0, 1, 0, 0, 0x03};
        QCOMPARE(sim.writeCommand(7, p), 99);
        QVERIFY(!sim.readoutActive());
        QCOMPARE(sim.log().back().result, 99);
        QCOMPARE(sim.log().back().bytes, Bytes(p, p + 7));
        sim.setFaultHook({});

        // Unplugged: everything fails; the replug keeps the meter's state but needs an open.
        rig.exchange('C', 32);
        sim.setUnplugged(true);
        int opensSeen = 0;
        sim.setFaultHook([&](Call call, const std::uint8_t *, int) {
            opensSeen += call == Call::Open;
            return 0;
        });
        // Opening fails while unplugged, yet the fault hook is still called for it.
        QVERIFY(sim.openDevice(kMeterVendorId, kMeterProductId) != 0);
        QCOMPARE(opensSeen, 1); // the hook watches calls to an unplugged meter too
        sim.setFaultHook({});
        QVERIFY(sim.writeCommand(7, k) != 0);
        QVERIFY(sim.readReply(32, buf) != 0);
        sim.setUnplugged(false);
        // Plugging back in does not restore the handle; writes fail with kNotOpen until the next
        // open.
        QCOMPARE(sim.writeCommand(7, k), SimulatedMeter::kNotOpen);
        QCOMPARE(sim.openDevice(kMeterVendorId, kMeterProductId), 0);
        QVERIFY(rig.live().fahrenheit);

        // Stalled: commands go nowhere and reads time out.
        sim.setStalled(true);
        // The stalled 'C' has no effect; the meter is still in Fahrenheit afterwards.
        QVERIFY(rig.exchange('C', 32).empty());
        sim.setStalled(false);
        QVERIFY(sim.fahrenheit());

        int reads = 0;
        // Counts successful 64-byte reads logged so far; the reads made above must include at
        // least two.
        for (const auto &e : sim.log())
            reads += e.call == Call::ReadReply && e.result == 0 && e.bytes.size() == 64;
        QVERIFY(reads >= 2);
        sim.clearLog();
        QVERIFY(sim.log().empty());
    }

    // Faults that take time: a reply cut short, a stall and an unplug that each end by
    // themselves once their time has passed on the clock.
    void timedFaults()
    {
        Rig rig;
        SimulatedMeter &sim = rig.sim;
        std::uint8_t buf[64];
        // Filled with 0xAA so the bytes the cut reply never delivered stay recognisable.
        std::memset(buf, 0xAA, sizeof buf);

        // Cut short: the bytes that came are there, the read waits out its time-out and fails.
        sim.setReplyHook([](char c, Bytes &r) {
            if (c == 'K')
                r.resize(20);
        });
        const std::uint8_t k[7] = {0x02, 'K', 0, 0, 0, 0, 0x03};
        QCOMPARE(sim.writeCommand(7, k), 0);
        qint64 t0 = rig.clock.tickMs();
        QCOMPARE(sim.readReply(32, buf), SimulatedMeter::kTimedOut);
        QCOMPARE(rig.clock.tickMs() - t0, qint64(100));
        QCOMPARE(int(buf[0]), 0x02);
        QCOMPARE(char(buf[4]), '4');
        QCOMPARE(int(buf[19]), int(' '));
        QCOMPARE(int(buf[20]), 0xAA); // never came
        QVERIFY(!sim.hasPendingReply());
        // A reply shorter than asked but as the meter made it still fills up with zeros.
        QCOMPARE(sim.writeCommand(7, k), 0);
        // Asking for no more than the 20 bytes that came succeeds.
        QCOMPARE(sim.readReply(16, buf), 0);
        sim.setReplyHook({});
        QCOMPARE(int(rig.exchange('K', 32).size()), 32);

        // A stall of 5 s: commands go nowhere until it is over.
        sim.stallFor(5000);
        QVERIFY(sim.stalled());
        QVERIFY(rig.exchange('C', 32).empty());
        QVERIFY(!sim.fahrenheit());
        rig.clock.advance(4800);
        QVERIFY(rig.exchange('K', 32).empty());
        rig.clock.advance(200);
        QVERIFY(!sim.stalled());
        QVERIFY(okAt(rig.exchange('C', 32), 2));
        QVERIFY(sim.fahrenheit());

        // Unplugged for 2 s: the replug comes by itself; the device is to be opened again.
        sim.unplugFor(2000);
        QVERIFY(sim.unplugged());
        QCOMPARE(sim.openDevice(kMeterVendorId, kMeterProductId), SimulatedMeter::kNoDevice);
        rig.clock.advance(2000);
        QVERIFY(!sim.unplugged());
        QCOMPARE(sim.writeCommand(7, k), SimulatedMeter::kNotOpen);
        QCOMPARE(sim.openDevice(kMeterVendorId, kMeterProductId), 0);
        QCOMPARE(int(rig.exchange('K', 32).size()), 32);
        // Unplugging by hand ends a timed unplug: the meter stays away.
        sim.unplugFor(100);
        // The manual unplug cancels the 100 ms timer, so the meter is still away after 200 ms.
        sim.setUnplugged(true);
        rig.clock.advance(200);
        QVERIFY(sim.unplugged());
        QVERIFY(sim.openDevice(kMeterVendorId, kMeterProductId) != 0);
    }

    // A --simulate run's cable: each SIGUSR1 unplugs or plugs in; handles go with the plug.
    void unplugSwitch()
    {
        Rig rig;
        // openHandles counts opens not yet closed. A second open adds one, and one close takes one
        // away.
        QCOMPARE(rig.sim.openHandles(), 1);
        QVERIFY(rig.sim.openDevice(kMeterVendorId, kMeterProductId) == 0);
        QCOMPARE(rig.sim.openHandles(), 2); // opened again without a close
        rig.sim.closeDevice();
        QCOMPARE(rig.sim.openHandles(), 1);
        {
            // Only the first switch takes over SIGUSR1; a second one made while it exists stays
            // inactive.
            SimUnplugSwitch unplug(rig.sim);
            QVERIFY(unplug.active());
            SimUnplugSwitch second(rig.sim);
            QVERIFY(!second.active());
            std::raise(SIGUSR1);
            // The signal is acted on later, so QTRY_VERIFY keeps the event loop running until the
            // state flips. An unplug drops every handle.
            QTRY_VERIFY(rig.sim.unplugged());
            QCOMPARE(rig.sim.openHandles(), 0);
            std::raise(SIGUSR1);
            QTRY_VERIFY(!rig.sim.unplugged());
        }
        // Gone with the switch: the signal is the program's again.
        struct sigaction now {};
        // With a null new action, sigaction only reports the current handler, which must be back
        // to the default.
        sigaction(SIGUSR1, nullptr, &now);
        QVERIFY(now.sa_handler == SIG_DFL);
    }
};

// Runs the tests under QCoreApplication with no GUI. The moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSim)
#include "test_sim.moc"
