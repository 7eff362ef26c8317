#include "SimFaultScript.h"

#include "SimulatedMeter.h"

#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace qx {

namespace {

using Call = SimulatedMeter::Call;
constexpr std::size_t kKinds = std::size_t(Call::ReadSerial) + 1;

struct Rule {
    Call call;
    qint64 from = 1;
    qint64 to = 1; // inclusive
};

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

bool number(const QString &text, qint64 &value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= 1 && !text.startsWith(QLatin1Char('+'));
}

bool parseRule(const QString &item, Rule &rule)
{
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    if (colon < 0 || !callByName(item.left(colon).trimmed(), rule.call))
        return false;
    const QString range = item.mid(colon + 1).trimmed();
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
    auto counts = std::make_shared<std::array<qint64, kKinds>>();
    counts->fill(0);
    meter.setFaultHook([rules, counts](Call call, const std::uint8_t *, int) {
        const qint64 n = ++(*counts)[std::size_t(call)];
        for (const Rule &r : rules) {
            if (r.call == call && n >= r.from && n <= r.to)
                return SimulatedMeter::kFailed;
        }
        return 0;
    });
    return true;
}

} // namespace qx
