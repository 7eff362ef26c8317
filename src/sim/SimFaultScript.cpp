// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimFaultScript.h"

#include "SimulatedMeter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace qx {

namespace {

using Call = SimulatedMeter::Call;
// One counter slot and one name per call kind, indexed by the enum value, so ReadSerial has to
// stay the highest Call value or the counts array in installFaultScript is indexed out of range.
constexpr std::size_t kKinds = std::size_t(Call::ReadSerial) + 1;

// What happens at the calls a rule names: the call fails, or (counted by command
// reports) the meter loses, cuts or spoils its replies, stalls, or is unplugged.
enum class Effect { Fail, Lose, Short, Marks, Stall, Unplug };

// One script item: the calls of kind `call` numbered `from` to `to` (counting from 1 within that
// kind) get `effect`; the meter's own effects are always keyed to WriteCommand.
struct Rule {
    Call call;
    qint64 from = 1;
    qint64 to = 1; // inclusive
    Effect effect = Effect::Fail;
    int ms = -1; // how long a stall or an unplug lasts; -1: an unplug for good
};

// Only the meter's effects have names here; Fail has none and is kept when the item names a call
// kind instead.
bool effectByName(const QString &name, Effect &effect)
{
    static const std::array<std::pair<const char *, Effect>, 5> kNames = {{
        {"lose", Effect::Lose},
        {"short", Effect::Short},
        {"marks", Effect::Marks},
        {"stall", Effect::Stall},
        {"unplug", Effect::Unplug},
    }};
    for (const auto &[text, value] : kNames) {
        if (name == QLatin1String(text)) {
            effect = value;
            return true;
        }
    }
    return false;
}

bool callByName(const QString &name, Call &call)
{
    static const std::array<std::pair<const char *, Call>, kKinds> kNames = {{
        {"open", Call::Open},
        {"timeouts", Call::SetTimeouts},
        {"command", Call::WriteCommand},
        {"data", Call::WriteData},
        {"complete", Call::CompleteWrite},
        {"read", Call::ReadReply},
        {"close", Call::Close},
        {"serial", Call::ReadSerial},
    }};
    for (const auto &[text, value] : kNames) {
        if (name == QLatin1String(text)) {
            call = value;
            return true;
        }
    }
    return false;
}

// Accepts only whole numbers of at least 1 written without a leading '+', so "0", "-3" and "+5"
// are all rejected; parseEvent relies on that to tell "60+5000" apart.
bool number(const QString &text, qint64 &value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= 1 && !text.startsWith(QLatin1Char('+'));
}

// "stall:60+5000", "unplug:60+2000", "unplug:60": one command report, and a duration.
bool parseEvent(const QString &at, Rule &rule)
{
    // Without a '+' only an unplug is valid, and it lasts for good because ms keeps its -1;
    // "unplug:60" gives from = to = 60. With one, "stall:60+5000" gives from = to = 60 and ms =
    // 5000, and a duration above the int range is refused.
    const qsizetype plus = at.indexOf(QLatin1Char('+'));
    if (plus < 0) {
        if (rule.effect != Effect::Unplug || !number(at, rule.from))
            return false;
        rule.to = rule.from;
        return true;
    }
    qint64 ms = 0;
    if (!number(at.left(plus), rule.from) || !number(at.mid(plus + 1), ms) || ms > std::numeric_limits<int>::max())
        return false;
    rule.to = rule.from;
    rule.ms = int(ms);
    return true;
}

bool parseRule(const QString &item, Rule &rule)
{
    // The text before the first colon picks either a meter effect, which fixes the call to
    // WriteCommand, or a call kind, which leaves the effect at Fail.
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString name = item.left(colon).trimmed();
    if (effectByName(name, rule.effect))
        rule.call = Call::WriteCommand;
    else if (!callByName(name, rule.call))
        return false;
    const QString range = item.mid(colon + 1).trimmed();
    if (rule.effect == Effect::Stall || rule.effect == Effect::Unplug)
        return parseEvent(range, rule);
    // "50" is one call, "50-51" is a range and "50-" runs open-ended to the largest qint64; a
    // reversed range such as "51-50" is refused.
    const qsizetype dash = range.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        if (!number(range, rule.from))
            return false;
        rule.to = rule.from;
        return true;
    }
    if (!number(range.left(dash), rule.from))
        return false;
    const QString end = range.mid(dash + 1);
    if (end.isEmpty()) {
        rule.to = std::numeric_limits<qint64>::max();
        return true;
    }
    return number(end, rule.to) && rule.to >= rule.from;
}

} // namespace

// Every item is parsed before either hook is set, so one unreadable item leaves the meter
// untouched; empty items are skipped, so an empty script installs hooks with no rules.
bool installFaultScript(SimulatedMeter &meter, const QString &script, QString *error)
{
    std::vector<Rule> rules;
    for (const QString &item : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        Rule rule{Call::Open};
        if (!parseRule(item.trimmed(), rule)) {
            if (error)
                *error = QStringLiteral("unreadable fault \"%1\"").arg(item.trimmed());
            return false;
        }
        rules.push_back(rule);
    }
    // The counts are shared between both hooks, so the reply hook sees how many command reports
    // the fault hook has counted; the shared_ptr keeps them alive for as long as either hook
    // lives.
    auto counts = std::make_shared<std::array<qint64, kKinds>>();
    counts->fill(0);
    SimulatedMeter *sim = &meter;
    meter.setFaultHook([rules, counts, sim](Call call, const std::uint8_t *, int) {
        // Every call is counted, including ones that go on to fail, so n is this call's number of
        // its kind. All matching rules apply in script order, except that a Fail returns at once.
        const qint64 n = ++(*counts)[std::size_t(call)];
        for (const Rule &r : rules) {
            if (r.call != call || n < r.from || n > r.to)
                continue;
            if (r.effect == Effect::Fail)
                return SimulatedMeter::kFailed;
            if (r.effect == Effect::Stall)
                sim->stallFor(r.ms);
            else if (r.effect == Effect::Unplug && r.ms >= 0)
                sim->unplugFor(r.ms);
            else if (r.effect == Effect::Unplug)
                sim->setUnplugged(true);
        }
        return 0;
    });
    // Neither the call kind nor Fail is checked here; only Lose, Short and Marks act, and each of
    // those is keyed to WriteCommand.
    meter.setReplyHook([rules, counts](char command, std::vector<std::uint8_t> &reply) {
        // A reply answers the latest command report (a clock or settings block included).
        const qint64 n = (*counts)[std::size_t(Call::WriteCommand)];
        for (const Rule &r : rules) {
            if (n < r.from || n > r.to)
                continue;
            // Matching rules stack in script order: "short:60-,marks:60-" halves a 36-byte block
            // to 18 bytes, which then gets only bytes 2 and 3 zeroed.
            if (r.effect == Effect::Lose)
                reply.clear();
            else if (r.effect == Effect::Short)
                reply.resize(reply.size() / 2);
            else if (r.effect == Effect::Marks)
                spoilReplyMarks(command, reply);
        }
    });
    return true;
}

void spoilReplyMarks(char command, std::vector<std::uint8_t> &r)
{
    // The reply's size (and for two cases its command) picks which bytes count as marks; a reply
    // under 4 bytes that matches nothing else is left as it is.
    if (r.size() == 36) { // a data block: 32 bytes, then its marks at 34 and 35
        std::fill_n(r.begin(), 32, std::uint8_t(0xEE));
        r[34] = r[35] = 0x00;
    } else if (command == 'A' && r.size() == 64) { // the live frame, marked at both ends
        r[0] = r[63] = 0x00;
    } else if (command == 'K' && r.size() >= 26) { // the identity's model digits
        r[23] = r[24] = r[25] = '0';
    } else if (r.size() >= 4) {
        r[2] = r[3] = 0x00;
    }
}

} // namespace qx
