// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedMeter.h"

#include "SimNoise.h"
#include "meter/Bcd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

using namespace sim::layout;

namespace {

// writeCommand takes only reports of exactly this length; execute expects 0x02 at byte 0 and 0x03
// at byte 6.
constexpr int kCommandSize = 7;
constexpr int kDataBlockSize = 32;
constexpr int kShortReplySize = 32;
// A block reply is 32 data bytes, a two-byte echo of the block number and the bytes 04 05 (see
// blockReply).
constexpr int kBlockReplySize = 36;
constexpr int kInfoReplySize = 64;
// Catching up MAX/MIN/AVG after a long jump of the clock looks at this many samples at most.
constexpr qint64 kMaxCatchUpSamples = 200000;

using Frame = std::array<std::uint8_t, SimulatedMeter::kFrameSize>;

// The LCD as the meter's firmware drives it: which bit of the frame's segment image
// (bytes 38 to 60) lights which segment or symbol.
namespace lcd {

// One segment or symbol on the LCD: the frame byte that holds it and its bit in that byte.
struct Bit {
    int byte;
    std::uint8_t mask;
};

// What a digit can show: 0 to 9, then these.
enum Symbol : int { Blank = 10, Bar, LetterL };

// Segments a to g: T1 and T3 digits a 01, f 02, b 04, g 08, e 10, c 20, d 40 (bit 80 is a
// symbol); T2, T4 and the small digits a 80, f 40, b 20, g 10, e 08, c 04, d 02 (bit 01
// is a symbol). Indexed by Symbol.
constexpr std::array<std::uint8_t, 13> kDigitSegments = {0x77, 0x24, 0x5D, 0x6D, 0x2E, 0x6B, 0x7B,
                                                         0x27, 0x7F, 0x6F, 0x00, 0x08, 0x52};
constexpr std::array<std::uint8_t, 13> kDigitSegmentsReversed = {0xEE, 0x24, 0xBA, 0xB6, 0x74, 0xD6, 0xDE,
                                                                 0xE4, 0xFE, 0xF6, 0x00, 0x10, 0x4A};

// Per channel T1 to T4: its four digit bytes, leftmost first, and whether they are wired
// the reversed way.
constexpr std::array<std::array<int, 4>, 4> kDigitByte = {{{42, 43, 44, 45}, {49, 48, 47, 46},
                                                           {51, 52, 53, 54}, {59, 58, 57, 56}}};
// Chooses the segment table in putDigit: T2 and T4 take kDigitSegmentsReversed.
constexpr std::array<bool, 4> kReversed = {false, true, false, true};
constexpr std::array<int, 2> kSmallDigitByte = {39, 38}; // left, right; reversed wiring

// Per channel T1 to T4.
constexpr std::array<Bit, 4> kLabel = {{{42, 0x80}, {41, 0x80}, {50, 0x08}, {52, 0x80}}};
constexpr std::array<Bit, 4> kMinus = {{{43, 0x80}, {50, 0x40}, {50, 0x04}, {60, 0x80}}};
constexpr std::array<Bit, 4> kPoint = {{{44, 0x80}, {47, 0x01}, {54, 0x80}, {57, 0x01}}};
constexpr std::array<Bit, 4> kCelsius = {{{45, 0x80}, {48, 0x01}, {55, 0x08}, {55, 0x02}}};
constexpr std::array<Bit, 4> kFahrenheit = {{{38, 0x01}, {46, 0x01}, {55, 0x10}, {55, 0x04}}};
// Thermocouple K, J, E, T.
constexpr std::array<Bit, 4> kType = {{{41, 0x10}, {41, 0x08}, {41, 0x04}, {41, 0x02}}};
// Battery with 0 to 3 bars.
constexpr std::array<Bit, 4> kBattery = {{{60, 0x40}, {60, 0x08}, {60, 0x10}, {60, 0x20}}};

// Symbols of the whole display rather than of one channel; liveFrame lights each of them from a
// single flag.
constexpr Bit kTypeCaption{41, 0x01};
constexpr Bit kRecall{39, 0x01};
constexpr Bit kMem{40, 0x20};
constexpr Bit kAvg{40, 0x10};
constexpr Bit kMin{40, 0x08};
constexpr Bit kMax{40, 0x04};
constexpr Bit kHold{40, 0x02};
constexpr Bit kT1MinusT2{50, 0x02};
constexpr Bit kAutoOff{51, 0x80};
constexpr Bit kFull{55, 0x01};
constexpr Bit kRec{56, 0x01};
constexpr Bit kAlarm{60, 0x04};
constexpr Bit kAlarmHi{60, 0x02};
constexpr Bit kAlarmLo{60, 0x01};

} // namespace lcd

// A channel over range shows blank, 0, L, blank; a channel with no reading shows four bars.
constexpr std::array<int, 4> kOverRangeGlyphs = {lcd::Blank, 0, lcd::LetterL, lcd::Blank};
constexpr std::array<int, 4> kNoReadingGlyphs = {lcd::Bar, lcd::Bar, lcd::Bar, lcd::Bar};

// Only ORs a bit in; with on == false the byte is left as it is, so a call never clears what the
// digits or an earlier call set.
void light(Frame &f, lcd::Bit bit, bool on = true)
{
    if (on)
        f[std::size_t(bit.byte)] |= bit.mask;
}

// Digits first: symbol bits are OR-ed into the digit bytes afterwards.
void putDigit(Frame &f, int channel, int digit, int symbol)
{
    const auto &segments = lcd::kReversed[std::size_t(channel)] ? lcd::kDigitSegmentsReversed : lcd::kDigitSegments;
    // Assigns the whole byte, wiping any symbol bit that shares it, which is why liveFrame puts
    // all digits before lighting any symbol.
    f[std::size_t(lcd::kDigitByte[std::size_t(channel)][std::size_t(digit)])] = segments[std::size_t(symbol)];
}

// Index 0 is the left small digit. Both small digits use the reversed segment table.
void putSmallDigit(Frame &f, int index, int symbol)
{
    f[std::size_t(lcd::kSmallDigitByte[std::size_t(index)])] = lcd::kDigitSegmentsReversed[std::size_t(symbol)];
}

// Big-endian: 0x1234 gives 12 34. A negative sample cast to uint16 gives its two's complement, for
// example -1 gives FF FF.
void put16(std::uint8_t *at, int value)
{
    at[0] = std::uint8_t(value >> 8);
    at[1] = std::uint8_t(value);
}

// Example: 100 °C gives 212 °F.
double toUnit(double celsius, bool fahrenheit) { return fahrenheit ? celsius * 1.8 + 32.0 : celsius; }

// How one channel appears: four glyphs, its point and minus sign, the reading it reports
// (tenths in the unit shown) and its channel status bits.
struct Cell {
    std::array<int, 4> glyphs{lcd::Blank, lcd::Blank, lcd::Blank, lcd::Blank};
    bool point = false;
    bool minus = false;
    std::int16_t sample = 0;
    std::uint8_t status = 0;
};

// No reading wins over over range. The status bit is channel + 4 for no reading and channel for
// over range; for T3 (channel 2) these are 0x40 and 0x04.
Cell cellFor(double celsius, bool overRange, bool noReading, bool fahrenheit, int channel)
{
    Cell cell;
    if (noReading) {
        cell.glyphs = kNoReadingGlyphs;
        cell.sample = sim::kNoReadingSample;
        cell.status = std::uint8_t(1u << (channel + 4));
        return cell;
    }
    const double value = toUnit(celsius, fahrenheit);
    // Example: 23.46 °C gives 234.6 and rounds to 234.6 → 235 tenths.
    const double tenths = std::round(value * 10.0);
    // Over range also covers readings whose tenths do not fit an int16, so the limit is 3276.7 in
    // the unit shown; 2000 °C is 3632 °F, which is 36320 tenths and over range in Fahrenheit only.
    if (overRange || !std::isfinite(value) || std::abs(tenths) > 32767.0) {
        cell.glyphs = kOverRangeGlyphs;
        cell.sample = sim::kOverRangeSample;
        cell.status = std::uint8_t(1u << channel);
        return cell;
    }
    cell.sample = std::int16_t(tenths);
    cell.minus = cell.sample < 0;
    // Example: 123.4 gives sample 1234, which is below 10000, so the point is lit and the digits
    // are 1 2 3 4. 1234.5 gives 12345 tenths, so there is no point and the display shows
    // lround(1234.5) = 1235.
    int shown = std::abs(int(cell.sample));
    // Four digits hold 999.9 with the point; from 1000 on the tenths are dropped.
    cell.point = shown < 10000;
    if (!cell.point)
        shown = int(std::lround(std::abs(value)));
    // Fills the digits from the right with shown % 10. Without a point, shown is at most about
    // 3277, so four digits always suffice.
    for (int i = 3; i >= 0; --i, shown /= 10)
        cell.glyphs[std::size_t(i)] = shown % 10;
    // Leading zeros are blank, but never the digit before the point.
    const int firstKept = cell.point ? 2 : 3;
    // Example: 0.3 gives the glyphs 0 0 0 3, which become blank blank 0 3. The minus sign is a
    // separate symbol, so a negative value blanks its zeros in the same way.
    for (int i = 0; i < firstKept && cell.glyphs[std::size_t(i)] == 0; ++i)
        cell.glyphs[std::size_t(i)] = lcd::Blank;
    return cell;
}

// The four probes of the demo: room air, a warm water bath, ice water and a fridge, all
// within the default chart scales so a first recording shows four moving curves.
double autoReading(int channel, qint64 tick)
{
    constexpr double kTwoPi = 6.28318530717959;
    const double s = double(tick) / 1000.0;
    const qint64 step = tick / SimulatedMeter::kSampleMs;
    double v = 0.0;
    switch (channel) {
    case 0: v = 22.4 + 0.6 * std::sin(kTwoPi * s / 240.0) + 0.05 * sim::noise(101, step); break;
    case 1: v = 37.0 + 6.0 * std::sin(kTwoPi * s / 120.0) + 0.1 * sim::noise(102, step); break;
    case 2: v = 0.3 + 0.15 * std::sin(kTwoPi * s / 600.0) + 0.05 * sim::noise(103, step); break;
    default: v = 4.0 + 1.5 * std::sin(kTwoPi * s / 300.0) + 0.1 * sim::noise(104, step); break;
    }
    return std::round(v * 10.0) / 10.0; // the meter's resolution
}

bool validChannel(int channel) { return channel >= 0 && channel < 4; }

// 32 bytes starting 02 and the command letter; "OK" follows only when the command was taken, and
// every other byte is 0.
std::vector<std::uint8_t> markedReply(char command, bool ok)
{
    std::vector<std::uint8_t> r(kShortReplySize, 0);
    r[0] = 0x02;
    r[1] = std::uint8_t(command);
    if (ok) {
        r[2] = 'O';
        r[3] = 'K';
    }
    return r;
}

// The upper three bytes of the float, lowest byte first.
void putPackedFloat24(std::uint8_t *at, float value)
{
    // The float's bits are read through memcpy; its lowest byte is dropped. Example: 1.0f is
    // 0x3F800000 and is written as 00 80 3F.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    at[0] = std::uint8_t(bits >> 8);
    at[1] = std::uint8_t(bits >> 16);
    at[2] = std::uint8_t(bits >> 24);
}

} // namespace

// The logger memory starts out holding the demo data sets, and the calibration values set here are
// what the 'Y' and 'Z' replies carry.
SimulatedMeter::SimulatedMeter(Clock &clock) : m_clock(clock)
{
    m_memory = sim::LoggerMemory(sim::LoggerMemory::build(sim::demoDataSets()));
    m_calibration.gain = {1.00213f, 0.99874f, 1.00041f, 0.99962f};
    m_calibration.extOffset = {0.125f, -0.0625f, 0.03125f, 0.0f};
    m_calibration.cjcOffset = {-0.25f, 0.1875f, 0.0f, -0.0625f};
}

// --- call plumbing ----------------------------------------------------------------------

int SimulatedMeter::begin(Call call, const std::uint8_t *bytes, int length)
{
    // The call's start time is taken before the latency sleep; end() logs it with the call.
    m_callStartMs = m_clock.tickMs();
    // Faults that end by themselves end at the first call that sees their time has come.
    if (m_unplugged && due(m_replugAtMs)) {
        m_unplugged = false;
        m_replugAtMs = -1;
    }
    if (due(m_stalledUntilMs))
        m_stalledUntilMs = -1;
    // Only the transfers pay the latency, and not while unplugged, so an unplugged device fails at
    // once.
    const bool transfer = call == Call::WriteCommand || call == Call::WriteData || call == Call::ReadReply;
    if (transfer && !m_unplugged)
        m_clock.sleepBlocking(m_latencyMs);
    // The logger and the MAX/MIN/AVG figures catch up with the clock on every call, including
    // calls that fail below.
    update();
    // Injected faults see every call, also while unplugged, so a hook can watch them all.
    int &failures = m_failNext[std::size_t(call)];
    // Counted down per call kind, so failNext(call, 2) fails the next two calls of that kind
    // whatever else happens.
    if (failures > 0) {
        --failures;
        return kFailed;
    }
    if (m_faultHook) {
        // A non-zero result from the hook becomes the call's result; zero lets the call go on as
        // normal.
        if (const int rc = m_faultHook(call, bytes, length))
            return rc;
    }
    return m_unplugged ? kNoDevice : 0;
}

int SimulatedMeter::end(Call call, std::vector<std::uint8_t> bytes, int result)
{
    m_log.push_back({call, std::move(bytes), result, m_callStartMs});
    while (m_log.size() > m_logCapacity)
        m_log.pop_front();
    return result;
}

// Only the meter's own vendor and product IDs open; any other pair gives kNoDevice. Each
// successful open counts a handle, without checking whether the device is already open.
int SimulatedMeter::openDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    int rc = begin(Call::Open, nullptr, 0);
    if (rc == 0) {
        if (vendorId == kMeterVendorId && productId == kMeterProductId) {
            m_deviceOpen = true;
            ++m_openHandles;
        } else
            rc = kNoDevice;
    }
    return end(Call::Open, {}, rc);
}

// The read timeout set here is how long readReply sleeps on the clock before returning kTimedOut.
int SimulatedMeter::setTimeouts(int readMs, int writeMs)
{
    int rc = begin(Call::SetTimeouts, nullptr, 0);
    if (rc == 0) {
        if (!m_deviceOpen) {
            rc = kNotOpen;
        } else if (readMs < 0 || writeMs < 0) {
            rc = kBadArgument;
        } else {
            m_readTimeoutMs = readMs;
            m_writeTimeoutMs = writeMs;
        }
    }
    return end(Call::SetTimeouts, {}, rc);
}

// A null or wrongly sized report is logged with no bytes, and begin and the fault hook see nullptr
// and 0. While stalled the command is accepted with result 0 but never executed, so the next read
// times out.
int SimulatedMeter::writeCommand(int length, const std::uint8_t *bytes)
{
    const bool valid = bytes && length == kCommandSize;
    std::vector<std::uint8_t> written;
    if (valid)
        written.assign(bytes, bytes + kCommandSize);
    int rc = begin(Call::WriteCommand, valid ? bytes : nullptr, valid ? length : 0);
    if (rc == 0) {
        if (!valid)
            rc = kBadArgument;
        else if (!m_deviceOpen)
            rc = kNotOpen;
        else if (!stalled())
            execute(bytes);
    }
    return end(Call::WriteCommand, std::move(written), rc);
}

// A data block is acted on only after a 't' or 's' command; otherwise it is accepted and dropped.
// After 't' it sets the clock, and after 's' it applies the settings.
int SimulatedMeter::writeData(int length, const std::uint8_t *bytes)
{
    const bool valid = bytes && length == kDataBlockSize;
    std::vector<std::uint8_t> written;
    if (valid)
        written.assign(bytes, bytes + kDataBlockSize);
    int rc = begin(Call::WriteData, valid ? bytes : nullptr, valid ? length : 0);
    if (rc == 0) {
        if (!valid) {
            rc = kBadArgument;
        } else if (!m_deviceOpen) {
            rc = kNotOpen;
        } else if (!stalled() && m_awaitingData) {
            const char command = m_awaitingData;
            m_awaitingData = 0;
            post(command, command == 't' ? setClock(bytes) : applySettings(bytes));
        }
    }
    return end(Call::WriteData, std::move(written), rc);
}

int SimulatedMeter::completeWrite()
{
    // No data is buffered between calls, so completing a write only checks that the call gets
    // through and the device is open.
    int rc = begin(Call::CompleteWrite, nullptr, 0);
    if (rc == 0 && !m_deviceOpen)
        rc = kNotOpen;
    return end(Call::CompleteWrite, {}, rc);
}

// The order of the checks decides the result: a failure from begin drops the reply, then the
// arguments, the open handle, a stall or a missing reply (which sleeps the read timeout and times
// out), a cut reply, and finally a normal read.
int SimulatedMeter::readReply(int length, std::uint8_t *buffer)
{
    const bool valid = buffer && length > 0 && length <= kMaxReplySize;
    const std::uint8_t *waiting = m_pending ? m_pending->data() : nullptr;
    const int waitingLength = m_pending ? int(m_pending->size()) : 0;
    int rc = begin(Call::ReadReply, waiting, waitingLength);
    std::vector<std::uint8_t> delivered;
    if (rc != 0) {
        // The meter sent it, the host never got it.
        m_pending.reset();
    } else if (!valid) {
        rc = kBadArgument;
    } else if (!m_deviceOpen) {
        rc = kNotOpen;
    } else if (stalled() || !m_pending) {
        m_clock.sleepBlocking(m_readTimeoutMs);
        rc = kTimedOut;
    } else if (m_pendingCut && m_pending->size() < std::size_t(length)) {
        // What came is in the buffer, the rest never comes.
        std::copy(m_pending->begin(), m_pending->end(), buffer);
        delivered = std::move(*m_pending);
        m_pending.reset();
        m_clock.sleepBlocking(m_readTimeoutMs);
        rc = kTimedOut;
    } else {
        // The caller's buffer is filled to `length`, zero-padded past the reply. A longer reply is
        // cut to `length` and its rest is lost: a 64-byte 'X' reply read with length 32 gives its
        // first 32 bytes.
        delivered.assign(std::size_t(length), 0);
        std::copy_n(m_pending->begin(), std::min(std::size_t(length), m_pending->size()), delivered.begin());
        std::copy(delivered.begin(), delivered.end(), buffer);
        m_pending.reset();
    }
    return end(Call::ReadReply, std::move(delivered), rc);
}

int SimulatedMeter::closeDevice()
{
    // Closing succeeds even when nothing is open; the handle count never drops below 0.
    const int rc = begin(Call::Close, nullptr, 0);
    if (rc == 0) {
        m_deviceOpen = false;
        m_openHandles = std::max(m_openHandles - 1, 0);
        m_pending.reset();
    }
    return end(Call::Close, {}, rc);
}

int SimulatedMeter::readSerialNumber(int index, char *buffer, int size)
{
    const bool valid = buffer && size > 0;
    if (valid)
        buffer[0] = '\0'; // never leave the caller's bytes looking like an answer
    int rc = begin(Call::ReadSerial, nullptr, 0);
    std::vector<std::uint8_t> text;
    if (rc == 0) {
        // Only index 0 exists.
        if (!valid || index != 0) {
            rc = kBadArgument;
        } else if (!m_deviceOpen) {
            rc = kNotOpen;
        } else {
            // At most size - 1 bytes are copied, then a terminating NUL: size 4 with a serial of
            // "ABCDEF" gives "ABC".
            const std::size_t n = std::min(m_serial.size(), std::size_t(size - 1));
            std::memcpy(buffer, m_serial.data(), n);
            buffer[n] = '\0';
            text.assign(m_serial.begin(), m_serial.begin() + std::ptrdiff_t(n));
        }
    }
    return end(Call::ReadSerial, std::move(text), rc);
}

// Replaces any count still pending rather than adding to it; a negative count clears it.
void SimulatedMeter::failNext(Call call, int count) { m_failNext[std::size_t(call)] = std::max(count, 0); }

void SimulatedMeter::unplugFor(int ms)
{
    // setUnplugged clears m_replugAtMs, so the replug time has to be set after it.
    setUnplugged(true);
    m_replugAtMs = m_clock.tickMs() + std::max(ms, 0);
}

void SimulatedMeter::stallFor(int ms)
{
    m_stalled = false;
    // A negative duration is taken as 0.
    m_stalledUntilMs = m_clock.tickMs() + std::max(ms, 0);
}

void SimulatedMeter::setUnplugged(bool on)
{
    // The replug time is cleared both ways. Plugging back in reopens nothing, so the host has to
    // call openDevice again.
    m_unplugged = on;
    m_replugAtMs = -1;
    if (on) {
        // The system drops the handles of a device that is gone.
        m_deviceOpen = false;
        m_openHandles = 0;
        m_pending.reset();
        m_awaitingData = 0;
    }
}

void SimulatedMeter::setLogCapacity(std::size_t entries)
{
    // The log keeps at least one entry; the oldest entries are dropped first.
    m_logCapacity = std::max<std::size_t>(entries, 1);
    while (m_log.size() > m_logCapacity)
        m_log.pop_front();
}

// --- time -------------------------------------------------------------------------------

void SimulatedMeter::update() const
{
    // Const because it only catches up the cached statistics and logger records to the clock.
    // Statistics come first, then the records due.
    const qint64 now = m_clock.tickMs();
    accumulateStats(now);
    appendDueRecords(now);
}

SimulatedMeter::Channels SimulatedMeter::measuredAt(qint64 tick) const
{
    // Rounds down to the start of the sample, so every tick within one sample gives the same
    // readings.
    const qint64 sampleTick = tick - tick % kSampleMs;
    Channels c;
    std::array<SimProfile::Channel, 4> followed{};
    if (m_profile)
        followed = m_profile->at(double(sampleTick - m_profileStartMs) / 1000.0);
    for (int ch = 0; ch < 4; ++ch) {
        const auto i = std::size_t(ch);
        // The value comes from a pinned value first, then the profile, then the demo curves. The
        // over-range and no-reading flags set by hand are OR-ed with the profile's states.
        c[i].celsius = m_pinned[i] ? *m_pinned[i] : autoReading(ch, sampleTick);
        c[i].overRange = m_overRange[i];
        c[i].open = m_noReading[i];
        if (m_profile && !m_pinned[i]) {
            c[i].celsius = std::round(followed[i].celsius * 10.0) / 10.0; // the meter's resolution
            c[i].overRange = c[i].overRange || followed[i].state == SimProfile::State::OverRange;
            c[i].open = c[i].open || followed[i].state == SimProfile::State::NoReading;
        }
    }
    return c;
}

void SimulatedMeter::accumulateStats(qint64 now) const
{
    if (m_maxMinAvg == MaxMinAvg::Off)
        return;
    // Every sample after m_statsUntil up to the last one started is counted once; within a
    // channel, a sample that is over range or has no reading is skipped.
    const qint64 last = now - now % kSampleMs;
    // After a long jump of the clock only the last kMaxCatchUpSamples samples are visited, so the
    // loop stays bounded; older samples are never counted.
    m_statsUntil = std::max(m_statsUntil, last - kMaxCatchUpSamples * kSampleMs);
    for (qint64 t = m_statsUntil + kSampleMs; t <= last; t += kSampleMs) {
        const Channels c = measuredAt(t);
        for (std::size_t ch = 0; ch < 4; ++ch) {
            if (c[ch].overRange || c[ch].open)
                continue;
            Stats &s = m_stats[ch];
            const double v = c[ch].celsius;
            // The first counted value starts both max and min, because the zeroed Stats hold 0
            // there.
            s.max = s.count ? std::max(s.max, v) : v;
            s.min = s.count ? std::min(s.min, v) : v;
            s.sum += v;
            ++s.count;
        }
        m_statsUntil = t;
    }
}

void SimulatedMeter::resetStats()
{
    const qint64 now = m_clock.tickMs();
    // All counts, sums, maxima and minima go back to zero.
    m_stats = {};
    // The sample before the current one, so that the current one is counted at once.
    m_statsUntil = now - now % kSampleMs - kSampleMs;
    accumulateStats(now);
}

void SimulatedMeter::appendDueRecords(qint64 now) const
{
    // A jump of the clock appends every record that fell due, one per interval, each measured at
    // its own tick. Records use the unit chosen when recording started, not the current unit.
    while (m_recording && !m_full && m_nextRecordTick <= now) {
        const Channels c = measuredAt(m_nextRecordTick);
        sim::Record record;
        for (int ch = 0; ch < 4; ++ch) {
            const Channel &x = c[std::size_t(ch)];
            record[std::size_t(ch)] = cellFor(x.celsius, x.overRange, x.open, m_recordFahrenheit, ch).sample;
        }
        // A failed append marks the memory full and stops. After each append, m_full is set when
        // no further record fits, so the next pass stops before trying.
        if (!m_memory.appendRecord(record)) {
            m_full = true;
            break;
        }
        m_nextRecordTick += m_recordIntervalMs;
        m_full = !m_memory.fits(kRecordSize);
    }
}

SimulatedMeter::Channels SimulatedMeter::shownUnheld() const
{
    // A recalled stored reading wins over everything else. Place n is m_places[n - 1].
    if (m_recallPlace > 0)
        return m_places[std::size_t(m_recallPlace - 1)];
    Channels c = measuredAt(m_clock.tickMs());
    // Off and Flash show the live readings; Max, Min and Avg show the statistics.
    if (m_maxMinAvg == MaxMinAvg::Off || m_maxMinAvg == MaxMinAvg::Flash)
        return c;
    for (std::size_t ch = 0; ch < 4; ++ch) {
        const Stats &s = m_stats[ch];
        if (s.count == 0) {
            // A channel with nothing counted yet shows as no reading.
            c[ch] = {0.0, false, true};
            continue;
        }
        const double v = m_maxMinAvg == MaxMinAvg::Max   ? s.max
                         : m_maxMinAvg == MaxMinAvg::Min ? s.min
                                                         : s.sum / s.count;
        c[ch] = {v, false, false};
    }
    return c;
}

SimulatedMeter::Channels SimulatedMeter::shown() const
{
    update();
    // While held, the frozen channels are shown, but update() still runs so statistics and records
    // keep going.
    return m_held ? *m_held : shownUnheld();
}

// --- readings ---------------------------------------------------------------------------

void SimulatedMeter::setReading(int channel, double celsius)
{
    // Channels outside 0 to 3 are ignored.
    if (!validChannel(channel))
        return;
    update(); // what was measured until now stays as it was
    m_pinned[std::size_t(channel)] = celsius;
}

void SimulatedMeter::setOverRange(int channel, bool on)
{
    if (!validChannel(channel))
        return;
    update();
    m_overRange[std::size_t(channel)] = on;
}

void SimulatedMeter::setOpen(int channel, bool on)
{
    if (!validChannel(channel))
        return;
    update();
    m_noReading[std::size_t(channel)] = on;
}

void SimulatedMeter::setAutoReadings(bool on)
{
    // Turning auto readings off pins each channel to its present value, whether that came from the
    // demo curves or the profile. Turning them on unpins every channel.
    update();
    const Channels now = measuredAt(m_clock.tickMs());
    for (std::size_t ch = 0; ch < 4; ++ch)
        m_pinned[ch] = on ? std::nullopt : std::optional<double>(now[ch].celsius);
}

void SimulatedMeter::setProfile(std::optional<SimProfile> profile)
{
    update(); // what was measured until now stays as it was
    // An empty optional removes the profile; otherwise its time 0 becomes now.
    m_profile = std::move(profile);
    m_profileStartMs = m_clock.tickMs();
}

double SimulatedMeter::reading(int channel) const
{
    // The live measurement, regardless of hold, recall or MAX/MIN/AVG; 0.0 for an invalid channel.
    return validChannel(channel) ? measuredAt(m_clock.tickMs())[std::size_t(channel)].celsius : 0.0;
}

bool SimulatedMeter::channelOverRange(int channel) const
{
    // Reports only the flag set by hand, not an over range coming from the profile.
    return validChannel(channel) && m_overRange[std::size_t(channel)];
}

bool SimulatedMeter::channelOpen(int channel) const
{
    return validChannel(channel) && m_noReading[std::size_t(channel)];
}

// Clamped to 0 to 3 because it indexes kBattery in liveFrame.
void SimulatedMeter::setBatteryLevel(int bars) { m_battery = std::clamp(bars, 0, 3); }

// --- display ----------------------------------------------------------------------------

std::array<std::uint8_t, SimulatedMeter::kFrameSize> SimulatedMeter::liveFrame() const
{
    // The digits show `display`, which follows hold, recall and statistics, while the alarm below
    // is judged on the live `measured` readings.
    const Channels display = shown();
    const Channels measured = measuredAt(m_clock.tickMs());
    Frame f{};
    f[0] = 0x02;
    f[1] = 'A';
    f[63] = 0x03;
    if (m_fahrenheit)
        f[2] |= 0x80;
    if (m_recording)
        f[3] |= 0x08;
    if (m_full)
        f[3] |= 0x10;
    const bool flashing = m_maxMinAvg == MaxMinAvg::Flash;
    if (flashing) {
        f[3] |= 0x40;
        f[4] |= 0x08;
    }

    std::array<Cell, 4> cells;
    for (int ch = 0; ch < 4; ++ch) {
        const Channel &c = display[std::size_t(ch)];
        const Cell cell = cellFor(c.celsius, c.overRange, c.open, m_fahrenheit, ch);
        cells[std::size_t(ch)] = cell;
        // The samples sit big-endian at bytes 9, 11, 13 and 15, one per channel.
        put16(&f[std::size_t(9 + 2 * ch)], std::uint16_t(cell.sample));
        // The channel status bits are OR-ed into byte 6, so several channels can flag at once.
        f[6] |= cell.status;
        for (int d = 0; d < 4; ++d)
            putDigit(f, ch, d, cell.glyphs[std::size_t(d)]);
    }
    // The small digits number the stored readings: the one recalled, or how many there are.
    const int place = m_recallPlace > 0 ? m_recallPlace : int(m_places.size());
    // Two decimal digits: place 12 shows 1 and 2, place 5 shows 0 and 5, and 0 leaves both blank.
    putSmallDigit(f, 0, place > 0 ? place / 10 : lcd::Blank);
    putSmallDigit(f, 1, place > 0 ? place % 10 : lcd::Blank);

    // The symbols go in only after every digit byte is written, so putDigit cannot overwrite them.
    for (std::size_t ch = 0; ch < 4; ++ch) {
        light(f, lcd::kLabel[ch]);
        light(f, m_fahrenheit ? lcd::kFahrenheit[ch] : lcd::kCelsius[ch]);
        light(f, lcd::kPoint[ch], cells[ch].point);
        light(f, lcd::kMinus[ch], cells[ch].minus);
    }
    light(f, lcd::kTypeCaption);
    // A type outside 0 to 3 lights only the caption.
    if (m_settings.type >= 0 && m_settings.type < 4)
        light(f, lcd::kType[std::size_t(m_settings.type)]);
    light(f, lcd::kHold, m_held.has_value());
    light(f, lcd::kMax, flashing || m_maxMinAvg == MaxMinAvg::Max);
    light(f, lcd::kMin, flashing || m_maxMinAvg == MaxMinAvg::Min);
    light(f, lcd::kAvg, flashing || m_maxMinAvg == MaxMinAvg::Avg);
    light(f, lcd::kMem, !m_places.empty());
    light(f, lcd::kRecall, m_recallPlace > 0);
    light(f, lcd::kRec, m_recording);
    light(f, lcd::kFull, m_full);
    light(f, lcd::kT1MinusT2, m_settings.t1MinusT2);
    light(f, lcd::kAutoOff, m_settings.powerOff != 0);
    light(f, lcd::kBattery[std::size_t(m_battery)]);
    // Hi and Lo light when any channel without a fault is past its limit. The comparison is made
    // in the unit shown, and light() never clears a bit once it is lit.
    if (m_settings.alarm) {
        light(f, lcd::kAlarm);
        for (const Channel &c : measured) {
            if (c.open || c.overRange)
                continue;
            const double v = toUnit(c.celsius, m_fahrenheit);
            light(f, lcd::kAlarmHi, v > m_settings.alarmHigh);
            light(f, lcd::kAlarmLo, v < m_settings.alarmLow);
        }
    }
    return f;
}

// --- logger -----------------------------------------------------------------------------

bool SimulatedMeter::loggerRecording() const { return m_recording; }

bool SimulatedMeter::recordFull() const
{
    // Catches up first, so a record that has just fallen due can set m_full.
    update();
    return m_full;
}

const std::vector<std::uint8_t> &SimulatedMeter::memoryImage() const
{
    // Catches up first, so the image includes every record due by now.
    update();
    return m_memory.bytes();
}

void SimulatedMeter::setMemoryImage(std::vector<std::uint8_t> image)
{
    // The running set is ended on the old memory before the new image replaces it.
    update();
    stopRecording();
    m_memory = sim::LoggerMemory(std::move(image));
}

std::vector<std::uint8_t> SimulatedMeter::buildMemoryImage(const std::vector<sim::DataSet> &sets)
{
    return sim::LoggerMemory::build(sets);
}

void SimulatedMeter::startRecording()
{
    m_recording = true;
    m_recordFahrenheit = m_fahrenheit;
    // The header snapshots the meter time, interval, type, unit and offsets; a later change of the
    // settings does not touch a running set.
    const sim::SetHeader header{meterTime(), m_settings.interval.totalSeconds(), m_settings.type,
                                m_fahrenheit, m_settings.offsets};
    // A set is only worth starting with room for its first record.
    m_full = !m_memory.fits(kSetHeaderSize + kEndMarkSize + kRecordSize) || !m_memory.beginSet(header);
    // An interval of 0 s is taken as 1 s, so the loop in appendDueRecords always moves forward.
    m_recordIntervalMs = qint64(std::max(header.intervalSeconds, 1)) * 1000;
    m_nextRecordTick = m_clock.tickMs();
    // The first record is taken at once, at the tick where recording starts; nothing is appended
    // when the set could not begin.
    appendDueRecords(m_nextRecordTick);
}

void SimulatedMeter::stopRecording()
{
    // Also runs when nothing is recording: endSet is always called, and the full flag is cleared.
    m_recording = false;
    m_full = false;
    m_memory.endSet();
}

// --- commands ---------------------------------------------------------------------------

void SimulatedMeter::execute(const std::uint8_t *report)
{
    // Any new command supersedes an unread reply and a data block still expected.
    m_pending.reset();
    // Cleared before the framing check, so even a report that is not a command drops a waiting
    // reply.
    m_awaitingData = 0;
    if (report[0] != 0x02 || report[6] != 0x03)
        return; // not a command: the meter ignores it
    post(char(report[1]), dispatch(report));
}

SimulatedMeter::Reply SimulatedMeter::dispatch(const std::uint8_t *report)
{
    const char command = char(report[1]);
    switch (command) {
    case 'K': return identity();
    case 'A': {
        const Frame f = liveFrame();
        return Reply(f.begin(), f.end());
    }
    case 'H': case 'C': case 'E': case 'R': case 'M': case 'N': case 'B': case 'm':
        return keyPress(command);
    // The block number is big-endian in bytes 2 and 3.
    case 'P': return selectBlock(report[2] << 8 | report[3]);
    case 'p': return nextBlock();
    // During a read-out 'r' repeats the last block; otherwise it reads the EEPROM cell at the
    // 24-bit address in bytes 2 to 4.
    case 'r': return m_readout ? repeatBlock() : readEeprom(report);
    case 'q': case 'Q': return endReadout();
    case 't': case 's':
        m_awaitingData = command; // answered once the data block has arrived
        return {};
    case 'I': return setInterval(report[2], report[3]);
    case 'e': return erase();
    case 'X': return information();
    case 'Y': return calibrationFirst();
    case 'Z': return calibrationSecond();
    case 'W': return writeEeprom(report);
    // An unknown letter gives no reply, so the host's next read times out.
    default: return {};
    }
}

void SimulatedMeter::post(char command, Reply reply)
{
    // Records the size before the hook runs. m_pendingCut becomes true when the stored reply is
    // shorter than dispatch made it, whether the hook shortened it or the kMaxReplySize cap did.
    const std::size_t made = reply.size();
    if (m_replyHook && !reply.empty())
        m_replyHook(command, reply);
    if (reply.size() > std::size_t(kMaxReplySize))
        reply.resize(std::size_t(kMaxReplySize));
    m_pendingCut = reply.size() < made;
    // An empty reply leaves m_pending as it was; for a command, execute has already cleared it.
    if (!reply.empty())
        m_pending = std::move(reply);
}

SimulatedMeter::Reply SimulatedMeter::identity() const
{
    // "...QX" then the model digits, as the meter spells its name.
    static constexpr char kName[] = "4CH THERMOMETER  QX";
    Reply r(kShortReplySize, 0);
    r[0] = 0x02;
    r[1] = 'K';
    // The name starts at byte 4 and the model digits at byte 23. A 'V' and three firmware digits
    // fill bytes 26 to 29, so firmware 123 gives '1' '2' '3', and 03 ends the reply at byte 31.
    std::copy_n(kName, sizeof kName - 1, r.begin() + 4);
    std::copy(m_model.begin(), m_model.end(), r.begin() + 23);
    r[26] = 'V';
    r[27] = std::uint8_t('0' + m_firmware / 100 % 10);
    r[28] = std::uint8_t('0' + m_firmware / 10 % 10);
    r[29] = std::uint8_t('0' + m_firmware % 10);
    r[31] = 0x03;
    return r;
}

SimulatedMeter::Reply SimulatedMeter::keyPress(char key)
{
    switch (key) {
    case 'H':
        if (m_held)
            m_held.reset();
        else
            m_held = shown();
        break;
    // Changes the display and future recordings; a running recording keeps the unit it began with.
    case 'C': m_fahrenheit = !m_fahrenheit; break;
    case 'E':
        // Records that are already due land under the old state before recording stops or starts.
        update();
        if (m_recording)
            stopRecording();
        else
            startRecording();
        break;
    case 'R':
        // Steps back through the stored readings, newest first, then leaves.
        if (!m_places.empty())
            m_recallPlace = m_recallPlace == 0 ? int(m_places.size()) : m_recallPlace - 1;
        break;
    case 'M':
        update();
        switch (m_maxMinAvg) {
        case MaxMinAvg::Off:
            // Only entering from Off resets the statistics; 'N' below turns the mode off without
            // resetting them.
            m_maxMinAvg = MaxMinAvg::Flash;
            resetStats();
            break;
        case MaxMinAvg::Flash:
        case MaxMinAvg::Avg: m_maxMinAvg = MaxMinAvg::Max; break;
        case MaxMinAvg::Max: m_maxMinAvg = MaxMinAvg::Min; break;
        case MaxMinAvg::Min: m_maxMinAvg = MaxMinAvg::Avg; break;
        }
        break;
    case 'N': m_maxMinAvg = MaxMinAvg::Off; break;
    case 'B': m_backlight = !m_backlight; break;
    case 'm':
        // Stores a reading only when no recall is on and fewer than kManualPlaces are stored; the
        // key is answered OK in any case.
        if (m_recallPlace == 0 && int(m_places.size()) < kManualPlaces)
            m_places.push_back(shown());
        break;
    }
    return markedReply(key, true);
}

SimulatedMeter::Reply SimulatedMeter::blockReply(int block, int echo) const
{
    // The block's bytes are copied from the start of the reply, followed by the big-endian echo at
    // byte 32 and the bytes 04 05.
    const auto data = m_memory.block(block);
    Reply r(kBlockReplySize, 0);
    std::copy(data.begin(), data.end(), r.begin());
    put16(&r[32], echo);
    r[34] = 0x04;
    r[35] = 0x05;
    return r;
}

SimulatedMeter::Reply SimulatedMeter::selectBlock(int number)
{
    // Selecting block n answers with the block before it (block 1 brings block 0, where
    // the fill pointer is) and leaves the read-out at n.
    m_readout = true;
    // Example: P 5 answers block 4 with echo 5, and the next 'p' serves block 5. P 0 answers block
    // 0 with echo 0, and the next 'p' serves block 0 again.
    m_lastServed = std::max(number - 1, 0);
    m_position = number;
    return blockReply(m_lastServed, number);
}

SimulatedMeter::Reply SimulatedMeter::nextBlock()
{
    // A 'p' outside a read-out gives no reply, so the host's read times out.
    if (!m_readout)
        return {};
    m_lastServed = m_position++;
    return blockReply(m_lastServed, m_lastServed);
}

SimulatedMeter::Reply SimulatedMeter::repeatBlock()
{
    // Back to the block of the last answer, which may not have arrived.
    m_position = m_lastServed;
    return blockReply(m_lastServed, m_lastServed);
}

SimulatedMeter::Reply SimulatedMeter::endReadout()
{
    // Gives no reply; a following 'r' reads the EEPROM again.
    m_readout = false;
    return {};
}

SimulatedMeter::Reply SimulatedMeter::setInterval(std::uint8_t minutesBcd, std::uint8_t secondsBcd)
{
    Interval interval;
    // Both bytes must be valid BCD and make a valid interval: 0x01 and 0x30 give 1 min 30 s. A
    // refused interval leaves the settings unchanged.
    const bool ok = fromBcd(minutesBcd, interval.minutes) && fromBcd(secondsBcd, interval.seconds) &&
                    interval.valid();
    if (ok)
        m_settings.interval = interval; // a running recording keeps the interval it began with
    return markedReply('I', ok);
}

SimulatedMeter::Reply SimulatedMeter::erase()
{
    update();
    // The running set is ended before the memory is wiped.
    stopRecording();
    m_memory.erase();
    return markedReply('e', true);
}

SimulatedMeter::Reply SimulatedMeter::information() const
{
    // Calls memoryImage, which catches up the logger first, so the set count and fill pointer are
    // current.
    const auto &image = memoryImage();
    Reply r(kInfoReplySize, 0);
    r[0] = 'O';
    r[1] = 'K';
    r[3] = m_settings.alarm ? 1 : 0;
    put16(&r[4], std::uint16_t(m_settings.alarmHigh));
    put16(&r[6], std::uint16_t(m_settings.alarmLow));
    std::copy_n(image.begin() + kSetCount, 5, r.begin() + 8); // set count and fill pointer
    r[13] = std::uint8_t(m_settings.interval.minutes);
    r[14] = std::uint8_t(m_settings.interval.seconds);
    r[15] = m_settings.byte15;
    r[18] = std::uint8_t(m_settings.type);
    r[21] = m_settings.t1MinusT2 ? 1 : 0;
    for (std::size_t ch = 0; ch < 4; ++ch)
        r[22 + ch] = std::uint8_t(m_settings.offsets[ch]);
    r[30] = std::uint8_t(m_settings.powerOff);
    r[31] = m_firmware;
    const QDateTime t = meterTime();
    // Time and date as BCD; the year is reduced modulo 100, so 45 is sent as 0x45.
    r[40] = toBcd(t.time().second());
    r[41] = toBcd(t.time().minute());
    r[42] = toBcd(t.time().hour());
    r[43] = toBcd(t.date().day());
    r[44] = toBcd(t.date().month());
    r[46] = toBcd(t.date().year() % 100);
    return r;
}

SimulatedMeter::Reply SimulatedMeter::calibrationFirst() const
{
    Reply r(kShortReplySize, 0);
    for (std::size_t ch = 0; ch < 4; ++ch) {
        // Gains go at bytes 0, 3, 6 and 9, external offsets at 12, 15, 18 and 21, and "OK" at byte
        // 28.
        putPackedFloat24(&r[3 * ch], m_calibration.gain[ch]);
        putPackedFloat24(&r[12 + 3 * ch], m_calibration.extOffset[ch]);
    }
    r[28] = 'O';
    r[29] = 'K';
    return r;
}

SimulatedMeter::Reply SimulatedMeter::calibrationSecond() const
{
    Reply r(kShortReplySize, 0);
    for (std::size_t ch = 0; ch < 4; ++ch)
        putPackedFloat24(&r[3 * ch], m_calibration.cjcOffset[ch]);
    r[30] = 'O';
    r[31] = 'K';
    return r;
}

namespace {
std::uint32_t eepromAddress(const std::uint8_t *report)
{
    // Big-endian over bytes 2 to 4: 01 02 03 gives 0x010203.
    return std::uint32_t(report[2]) << 16 | std::uint32_t(report[3]) << 8 | report[4];
}

// 02, the command letter, the address and the cell's value.
std::vector<std::uint8_t> cellReply(const std::uint8_t *report, std::uint8_t value)
{
    // Echoes the letter and the three address bytes, then puts the cell value at byte 5.
    std::vector<std::uint8_t> r(kShortReplySize, 0);
    r[0] = 0x02;
    r[1] = report[1];
    std::copy_n(report + 2, 3, r.begin() + 2);
    r[5] = value;
    return r;
}
} // namespace

SimulatedMeter::Reply SimulatedMeter::writeEeprom(const std::uint8_t *report)
{
    setEepromCell(eepromAddress(report), report[5]);
    // The reply carries the value sent in the report, not a read-back of the cell.
    return cellReply(report, report[5]);
}

SimulatedMeter::Reply SimulatedMeter::readEeprom(const std::uint8_t *report) const
{
    // A cell never written reads 0xFF.
    return cellReply(report, eepromCell(eepromAddress(report)));
}

SimulatedMeter::Reply SimulatedMeter::setClock(const std::uint8_t *block)
{
    int second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
    // Byte 5 is not read. The year byte counts from 2000.
    const bool bcdOk = fromBcd(block[0], second) && fromBcd(block[1], minute) &&
                       fromBcd(block[2], hour) && fromBcd(block[3], day) &&
                       fromBcd(block[4], month) && fromBcd(block[6], year);
    const bool marked = block[8] == 'r' && block[9] == 't' && block[10] == 'c';
    const QDateTime time(QDate(2000 + year, month, day), QTime(hour, minute, second));
    // Refused on bad BCD, a missing "rtc" mark at bytes 8 to 10, or an impossible date or time
    // such as day 31 in month 2; the meter time is then left unchanged.
    const bool ok = bcdOk && marked && time.isValid();
    if (ok)
        setMeterTime(time);
    return markedReply('t', ok);
}

SimulatedMeter::Reply SimulatedMeter::applySettings(const std::uint8_t *block)
{
    // Big-endian signed: FF 38 gives -200.
    const auto s16 = [block](int at) { return std::int16_t(std::uint16_t(block[at] << 8 | block[at + 1])); };
    Settings s = m_settings;
    s.alarm = block[3] != 0;
    s.alarmHigh = s16(4);
    s.alarmLow = s16(6);
    const int sets = block[8] << 8 | block[9];
    const int fill = block[10] << 16 | block[11] << 8 | block[12];
    // Minutes and seconds are taken as raw bytes here, unlike 'I', which decodes BCD.
    s.interval = {block[13], block[14]};
    s.byte15 = block[15];
    // The byte cannot be negative, so the check against 3 below bounds it on both sides.
    s.type = block[18];
    s.t1MinusT2 = block[21] != 0;
    for (std::size_t ch = 0; ch < 4; ++ch)
        s.offsets[ch] = std::int8_t(block[22 + ch]);
    s.powerOff = block[30];

    // Nothing of a block the meter cannot take is applied: half-applied settings would leave
    // the logger pointing into nowhere.
    const bool ok = block[0] == 'A' && block[1] == 'L' && block[2] == 'L' && s.interval.valid() && s.type <= 3 &&
                    s.powerOff <= 6 && sets <= kMaxSets && fill >= kEmptyFillPointer && fill < kLoggerEnd;
    // All settings and the logger pointers change together, and only after every check has passed.
    if (ok) {
        update();
        stopRecording(); // the set being recorded is no longer where the header says
        m_settings = s;
        m_memory.setCountAndFillPointer(sets, fill);
    }
    return markedReply('s', ok);
}

// --- settings and the rest --------------------------------------------------------------

void SimulatedMeter::setSettings(const Settings &settings)
{
    m_settings = settings;
    if (!m_settings.interval.valid())
        m_settings.interval = Interval{};
}

QDateTime SimulatedMeter::meterTime() const
{
    // The host clock plus the offset set through setMeterTime, with the milliseconds cut off to
    // whole seconds.
    const QDateTime t = m_clock.now().addMSecs(m_clockOffsetMs);
    return t.addMSecs(-t.time().msec());
}

// Only an offset is stored, so the meter time keeps running with the clock.
void SimulatedMeter::setMeterTime(const QDateTime &time) { m_clockOffsetMs = m_clock.now().msecsTo(time); }

std::uint8_t SimulatedMeter::eepromCell(std::uint32_t address) const
{
    // Addresses are reduced to 24 bits, so addresses that differ only above bit 23 share a cell.
    const auto it = m_eeprom.find(address & 0xFFFFFF);
    return it == m_eeprom.end() ? 0xFF : it->second;
}

void SimulatedMeter::setEepromCell(std::uint32_t address, std::uint8_t value)
{
    m_eeprom[address & 0xFFFFFF] = value;
}

void SimulatedMeter::setModelDigits(std::string_view digits)
{
    // Digits past m_model's size are cut off; missing digits are padded with spaces.
    for (std::size_t i = 0; i < m_model.size(); ++i)
        m_model[i] = i < digits.size() ? digits[i] : ' ';
}

} // namespace qx
