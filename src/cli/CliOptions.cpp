// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOptions.h"

#include "core/DayCount.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace qx::cli {

namespace {

// One entry of the command table: the enum value, the word typed on the command line, how many
// positional arguments parseArguments requires (exactly, not at most), and the text helpText
// returns for `COMMAND --help`.
struct CommandInfo {
    Command command;
    const char *name;
    int positionals; // file arguments it takes
    const char *help;
};

// Looked up both by enum value and by the typed word, so the order here is only the search order.
// A command missing from this table is unknown to takeCommand and gets the overview from helpText.
// The positional counts are what parseArguments checks: 1 for list, export and set-interval, 0 for
// the rest.
const std::array<CommandInfo, 11> kCommands = {{
    {Command::Identify, "identify", 0,
     "Usage: qx736-cli [--simulate] [--trace] identify [--json]\n"
     "Prints the meter's model, firmware version and serial number.\n"
     "Exit 1 when no meter answers.\n"
     "  --json         one JSON object: model, firmware, serial\n"},
    {Command::Live, "live", 0,
     "Usage: qx736-cli [--simulate] [--trace] live [--interval S] [--samples N] [-o FILE]\n"
     "                 [--alarm RULE]... [--on-alarm CMD] [--exit-on-alarm]\n"
     "Prints a header line, then one line per sample: the local time (ISO 8601 with its UTC\n"
     "offset), T1 to T4 in degrees Celsius with one decimal, then a status per channel,\n"
     "separated by commas; a channel over range (status \"OL\") or without a reading (status\n"
     "\"----\") has an empty value.\n"
     "  --interval S   seconds between samples, 1 to 86400 (default 2)\n"
     "  --samples N    stop after N samples (default: until Ctrl-C)\n"
     "  -o FILE        write the lines to FILE instead of standard output (- for it)\n"
     "  --alarm RULE   watch the readings (repeatable), in degrees Celsius: T1>100, T2<-5,\n"
     "                 T1 rise>5/min, T1 fall>5/min (over a minute), T3 ----, T4 OL; then\n"
     "                 optionally \"for 10s\" (how long it must hold) and \"hyst 2\" (the\n"
     "                 band the reading must leave by to be back to normal)\n"
     "  --on-alarm CMD run CMD (no shell) when an alarm fires, with QX736_EVENT,\n"
     "                 QX736_CHANNEL, QX736_RULE, QX736_VALUE and QX736_TIME in its environment\n"
     "  --exit-on-alarm  stop at the first alarm, exit 3\n"
     "Each alarm and return to normal is a line on standard error:\n"
     "  TIME alarm RULE: VALUE   /   TIME normal RULE: VALUE\n"
     "Ctrl-C (or SIGTERM, SIGHUP) ends it cleanly: the last line is complete, exit 0.\n"},
    {Command::Download, "download", 0,
     "Usage: qx736-cli [--simulate] [--trace] download -o FILE.ch4 [--csv FOLDER] [--xlsx FILE]\n"
     "Downloads the whole logger memory into a data set collection file, with the program's\n"
     "repeats and resumption. Nothing is written when the download fails.\n"
     "  -o FILE.ch4    the collection file to write (- for standard output)\n"
     "  --csv FOLDER   also write one CSV per data set there: set1.csv, set2.csv, ...\n"
     "  --xlsx FILE    also write a workbook with a sheet per data set and their facts\n"},
    {Command::List, "list", 1,
     "Usage: qx736-cli list FILE.ch4 [--json]\n"
     "Lists the data sets of a collection file: number, start (ISO 8601), interval (mm:ss),\n"
     "record count, unit as recorded (C or F) and thermocouple type.\n"
     "  --json         one JSON array, an object per data set\n"},
    {Command::Export, "export", 1,
     "Usage: qx736-cli export FILE.ch4 --set N [-o OUT] [--format csv|tsv|jsonl|xlsx] [--locale]\n"
     "       qx736-cli export FILE.ghf [-o OUT] [--format csv|tsv|jsonl|xlsx] [--locale]\n"
     "Writes data set N of a collection (from 1) or the points of a graph file.\n"
     "By default: a header line, then the time (ISO 8601 with its UTC offset), T1 to T4 in\n"
     "degrees Celsius with '.' as decimal point and one decimal, and a status per channel:\n"
     "\"OL\" for over range, \"----\" for no reading, whose value is then empty.\n"
     "  -o OUT         write to OUT instead of standard output (- for it)\n"
     "  --format F     csv (comma, the default), tsv (tab), jsonl (a JSON object per\n"
     "                 sample) or xlsx (a workbook: the samples and the recording's facts)\n"
     "  --locale       the program's own \".csv\"/\".txt\" lines in the user's locale: date,\n"
     "                 time and T1 to T4 as the program writes them, no header\n"},
    {Command::Info, "info", 0,
     "Usage: qx736-cli [--simulate] [--trace] info [--json]\n"
     "Prints the meter's information: firmware version, clock, recording interval, data\n"
     "sets, memory available, serial number, alarm, limits, type, offsets, power-off time.\n"
     "  --json         one JSON object of these fields\n"},
    {Command::SetClock, "set-clock", 0,
     "Usage: qx736-cli [--simulate] [--trace] set-clock\n"
     "Sets the meter's clock to this computer's local time.\n"},
    {Command::SetInterval, "set-interval", 1,
     "Usage: qx736-cli [--simulate] [--trace] set-interval MM:SS\n"
     "Sets the logger's recording interval: minutes and seconds, each 0 to 60, not both 0.\n"},
    {Command::Erase, "erase", 0,
     "Usage: qx736-cli [--simulate] [--trace] erase --yes\n"
     "Erases every recording in the logger memory. Refuses without --yes.\n"},
    {Command::Scan, "scan", 0,
     "Usage: qx736-cli [--simulate] [--trace] scan\n"
     "Lists every meter attached, one line each after a header, fields separated by tabs:\n"
     "the device node, the serial number, the firmware version (when the meter can be\n"
     "opened) and its access: \"free\", \"busy (held by pid N)\", or why it cannot be opened.\n"
     "Pick one for the other commands with --device SERIAL or --device PATH.\n"
     "Exit 1 when no meter is attached.\n"},
    {Command::Record, "record", 0,
     "Usage: qx736-cli [--simulate[=SERIAL]] [--device D] record -o FOLDER [--interval S]\n"
     "                 [--duration S] [--rotate-size BYTES] [--mqtt URL [--mqtt-prefix P]\n"
     "                 [--mqtt-credentials FILE] [--mqtt-ca FILE] [--no-discovery]\n"
     "                 [--queue-limit N]]\n"
     "Logs the meter unattended until stopped: a sample every S seconds into CSV files in\n"
     "FOLDER, named SERIAL-YYYY-MM-DD-NNN.csv, a new one each day and whenever one reaches\n"
     "the size given. Each file has the header line of `live` and whole lines only; a new\n"
     "run starts a new file and never writes into an old one. When the meter is unplugged\n"
     "the recording says so, waits for it and carries on.\n"
     "  -o FOLDER          the folder of the files (created when missing)\n"
     "  --interval S       seconds between samples, 0.2 to 86400 (default 2)\n"
     "  --duration S       stop after S seconds (default: until Ctrl-C, SIGTERM or SIGHUP)\n"
     "  --rotate-size B    start a new file once one holds B bytes or more (at least 1024)\n"
     "  --simulate=SERIAL  a simulated meter with serial number SERIAL\n"
     "With --mqtt each sample is also published as JSON to PREFIX/SERIAL/state (QoS 1),\n"
     "with \"online\" retained on PREFIX/SERIAL/availability (\"offline\" as last will) and\n"
     "Home Assistant discovery. Samples wait in FOLDER/.qx736-queue/SERIAL/ while the broker\n"
     "cannot be reached and go out in order when it is back.\n"
     "  --mqtt URL         mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883)\n"
     "  --mqtt-prefix P    the topics' prefix (default qx736)\n"
     "  --mqtt-credentials FILE  lines username=... and password=...; otherwise the\n"
     "                     environment's QX736_MQTT_USERNAME and QX736_MQTT_PASSWORD\n"
     "  --mqtt-ca FILE     the CA certificate of an mqtts broker (default: the system's)\n"
     "  --no-discovery     no Home Assistant discovery messages\n"
     "  --queue-limit N    samples kept while the broker is away (default: a week's);\n"
     "                     past it the oldest are dropped, and the log says which\n"},
}};

// Linear search by enum value; nullptr for Command::None, which has no entry, so helpText falls
// back to the overview.
const CommandInfo *findCommand(Command command)
{
    for (const CommandInfo &c : kCommands)
        if (c.command == command)
            return &c;
    return nullptr;
}

// Exact, case-sensitive match of the typed word against each entry's name; nullptr for any other
// word, which takeCommand reports as an unknown command.
const CommandInfo *findCommand(const QString &name)
{
    for (const CommandInfo &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Parses `text` as a whole number from 1 to `max` and stores it in `value` only on success, so on
// failure the field keeps its default. For example with max 86400: "2" gives 2, while "0",
// "86401", "+5", "1.5" and "abc" all return false.
bool positiveInt(const QString &text, int max, int &value)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // toLongLong accepts a leading '+', so it is refused by hand; a number too large for qlonglong
    // fails the conversion and lands here too.
    if (!ok || v < 1 || v > max || text.startsWith(QLatin1Char('+')))
        return false;
    // The cast loses nothing because v is at most `max`, itself an int.
    value = int(v);
    return true;
}

// Seconds with up to three decimals ("0.2", "5", "1.5") as milliseconds, from 200 ms (the
// meter's fastest poll) to a day.
bool intervalMs(const QString &text, int &value)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,5}(\\.\\d{1,3})?$"));
    if (!form.match(text).hasMatch())
        return false;
    // Rounded, not truncated: 0.2 * 1000.0 is not exactly 200 in binary floating point, and
    // "1.005" still becomes 1005 ms.
    const qint64 ms = qRound64(text.toDouble() * 1000.0);
    // Examples: "0.2" gives 200 and is taken, "0.199" gives 199 and is refused, and "99999" passes
    // the pattern but is more than a day.
    if (ms < 200 || ms > qint64(kSecondsPerDay) * 1000)
        return false;
    value = int(ms);
    return true;
}

// --format: comma or tab between the fields, JSON lines, or a workbook.
void readFormat(const QString &f, Options &o)
{
    // The accepted words of --format, compared exactly; the first match sets o.format.
    static const std::pair<const char *, TextFormat> kFormats[] = {
        {"csv", TextFormat::Csv}, {"tsv", TextFormat::Tsv}, {"jsonl", TextFormat::Jsonl}, {"xlsx", TextFormat::Xlsx}};
    for (const auto &[name, format] : kFormats)
        if (f == QLatin1String(name)) {
            o.format = format;
            return;
        }
    // An unknown word leaves o.format unchanged and sets the error, so readCommandOptions skips
    // the later checks that need o.ok().
    o.error = QStringLiteral("--format is csv, tsv, jsonl or xlsx, not \"%1\"").arg(f);
}

// The commands that answer in JSON on request.
constexpr Command kJsonCommands[] = {Command::Identify, Command::List, Command::Info, Command::Scan};

// The command is the first word that is neither an option nor the value of one of the two
// options before it that take a value (--device, --simulate-profile). Sets the command (or the error of an unknown one) in `o`; `rest` gets the program
// and every other argument, for the option parser.
const CommandInfo *takeCommand(const QStringList &arguments, Options &o, QStringList &rest)
{
    // The program name goes first because QCommandLineParser::parse skips the first element;
    // "qx736-cli" is used when `arguments` is empty.
    rest = QStringList{arguments.value(0, QStringLiteral("qx736-cli"))};
    const CommandInfo *info = nullptr;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Before the command, the value after --device is passed on with it, so a serial number
        // without a leading dash is not mistaken for the command name. After the command, --device
        // goes through like any other option.
        if (!info && a == QLatin1String("--device") && i + 1 < arguments.size()) {
            rest << a << arguments[++i];
            continue;
        }
        // Only the first word without a leading '-' names the command; later such words become
        // positional arguments, counted against CommandInfo::positionals in parseArguments. Value
        // options other than --device and --simulate-profile belong after the command: in `-o
        // out.ch4 download`, "out.ch4" is taken for the command name and refused.
        if (!info && !a.startsWith(QLatin1Char('-'))) {
            info = findCommand(a);
            if (!info) {
                o.error = QStringLiteral("unknown command \"%1\"").arg(a);
                // Returning at once leaves `rest` partial; parseArguments checks o.ok() first and
                // never uses it then.
                return nullptr;
            }
            o.command = info->command;
            continue;
        }
        rest << a;
        // --simulate-profile's value is kept with it for the same reason as --device's; here the
        // option itself has already been added to `rest` on the line above.
        if (!info && a == QLatin1String("--simulate-profile") && i + 1 < arguments.size())
            rest << arguments[++i];
    }
    // nullptr with no error when no word named a command, so that --help and --version still work;
    // parseArguments reports the missing command after checking them.
    return info;
}

// Every option of every command; each command is parsed with the common ones and its own.
struct OptionSet {
    // Options built with a value name take a value ("--device D"); the others are flags. The same
    // instances are passed to addTo and later to isSet and value, which QCommandLineParser matches
    // by their names.
    const QCommandLineOption help{QStringList{"h", "help"}};
    const QCommandLineOption version{QStringList{"v", "version"}};
    const QCommandLineOption device{QStringLiteral("device"), QString(), QStringLiteral("serial|path")};
    const QCommandLineOption simulate{QStringLiteral("simulate")};
    const QCommandLineOption trace{QStringLiteral("trace")};
    const QCommandLineOption output{QStringList{"o", "output"}, QString(), QStringLiteral("file")};
    const QCommandLineOption interval{QStringLiteral("interval"), QString(), QStringLiteral("seconds")};
    const QCommandLineOption samples{QStringLiteral("samples"), QString(), QStringLiteral("count")};
    const QCommandLineOption csv{QStringLiteral("csv"), QString(), QStringLiteral("folder")};
    const QCommandLineOption set{QStringLiteral("set"), QString(), QStringLiteral("number")};
    const QCommandLineOption format{QStringLiteral("format"), QString(), QStringLiteral("format")};
    const QCommandLineOption locale{QStringLiteral("locale")};
    const QCommandLineOption yes{QStringLiteral("yes")};
    const QCommandLineOption simulateProfile{QStringLiteral("simulate-profile"), QString(), QStringLiteral("file")};
    const QCommandLineOption alarm{QStringLiteral("alarm"), QString(), QStringLiteral("rule")};
    const QCommandLineOption onAlarm{QStringLiteral("on-alarm"), QString(), QStringLiteral("command")};
    const QCommandLineOption exitOnAlarm{QStringLiteral("exit-on-alarm")};
    const QCommandLineOption xlsx{QStringLiteral("xlsx"), QString(), QStringLiteral("file")};
    const QCommandLineOption json{QStringLiteral("json")};
    const QCommandLineOption duration{QStringLiteral("duration"), QString(), QStringLiteral("seconds")};
    const QCommandLineOption rotateSize{QStringLiteral("rotate-size"), QString(), QStringLiteral("bytes")};
    const QCommandLineOption mqtt{QStringLiteral("mqtt"), QString(), QStringLiteral("url")};
    const QCommandLineOption mqttPrefix{QStringLiteral("mqtt-prefix"), QString(), QStringLiteral("prefix")};
    const QCommandLineOption mqttCredentials{QStringLiteral("mqtt-credentials"), QString(), QStringLiteral("file")};
    const QCommandLineOption mqttCa{QStringLiteral("mqtt-ca"), QString(), QStringLiteral("file")};
    const QCommandLineOption noDiscovery{QStringLiteral("no-discovery")};
    const QCommandLineOption queueLimit{QStringLiteral("queue-limit"), QString(), QStringLiteral("count")};

    // Registers only the options the given command accepts; parse then fails on any other, so
    // `identify --samples 3` is a usage error with the parser's own message.
    void addTo(QCommandLineParser &parser, Command command) const
    {
        // --help and --version are among the common options, so `COMMAND --help` parses for every
        // command.
        parser.addOptions({help, version, simulate, trace, device, simulateProfile});
        // --json exists only for the commands listed in kJsonCommands.
        if (takesJson(command))
            parser.addOption(json);
        switch (command) {
        case Command::Live:
            parser.addOptions({interval, samples, output, alarm, onAlarm, exitOnAlarm});
            break;
        case Command::Download:
            parser.addOptions({output, csv, xlsx});
            break;
        case Command::Export:
            parser.addOptions({output, set, format, locale});
            break;
        case Command::Erase:
            parser.addOption(yes);
            break;
        case Command::Record:
            parser.addOptions({interval, output, duration, rotateSize, mqtt, mqttPrefix, mqttCredentials, mqttCa, noDiscovery, queueLimit});
            break;
        // The remaining commands take the common options and, where takesJson holds, --json,
        // nothing more.
        default:
            break;
        }
    }
};

// The command's own options and file arguments into `o`, or the error of the first that
// cannot be taken.
void readCommandOptions(const QCommandLineParser &parser, const OptionSet &options, const QStringList &positionals,
                        Options &o)
{
    // Reached only after parseArguments has checked the positional count, so positionals[0] below
    // exists for list, export and set-interval.
    switch (o.command) {
    case Command::Live:
        // An --interval error skips the --samples check; the alarm rules below are still parsed,
        // and a refused rule replaces this error with its own reason.
        if (parser.isSet(options.interval) && !positiveInt(parser.value(options.interval), int(kSecondsPerDay), o.intervalSeconds))
            o.error = QStringLiteral("--interval takes whole seconds from 1 to 86400");
        else if (parser.isSet(options.samples) && !positiveInt(parser.value(options.samples), 1'000'000'000, o.samples))
            o.error = QStringLiteral("--samples takes a count from 1");
        o.output = parser.value(options.output);
        // Each --alarm is parsed in the order given; the first rule parseAlarmRule refuses stops
        // the loop with its reason as the error, and the rules before it stay in o.alarms.
        for (const QString &text : parser.values(options.alarm)) {
            QString why;
            const std::optional<AlarmRule> rule = parseAlarmRule(text, &why);
            if (!rule) {
                o.error = why;
                break;
            }
            o.alarms.push_back(*rule);
        }
        o.onAlarm = parser.value(options.onAlarm);
        o.exitOnAlarm = parser.isSet(options.exitOnAlarm);
        // These checks run only while o.ok(), so an earlier error is kept. An --on-alarm or
        // --exit-on-alarm without any --alarm could never act.
        if (o.ok() && (!o.onAlarm.isEmpty() || o.exitOnAlarm) && o.alarms.empty())
            o.error = QStringLiteral("--on-alarm and --exit-on-alarm need an --alarm");
        else if (o.ok() && parser.isSet(options.onAlarm) && QProcess::splitCommand(o.onAlarm).isEmpty())
            o.error = QStringLiteral("--on-alarm needs a command");
        break;
    case Command::Download:
        o.output = parser.value(options.output);
        o.csvFolder = parser.value(options.csv);
        o.workbook = parser.value(options.xlsx);
        // parser.value is empty when an option is absent, so a missing -o and `-o ""` give the
        // same error; the isSet tests tell an absent --csv or --xlsx from one given an empty
        // value.
        if (o.output.isEmpty())
            o.error = QStringLiteral("download needs -o FILE.ch4");
        else if (parser.isSet(options.csv) && o.csvFolder.isEmpty())
            o.error = QStringLiteral("--csv needs a folder");
        else if (parser.isSet(options.xlsx) && o.workbook.isEmpty())
            o.error = QStringLiteral("--xlsx needs a file");
        else if (isStandardOutput(o.output) && isStandardOutput(o.workbook))
            o.error = QStringLiteral("only one of -o and --xlsx can be standard output");
        break;
    case Command::List:
        o.file = positionals[0];
        break;
    case Command::Export:
        o.file = positionals[0];
        o.output = parser.value(options.output);
        o.locale = parser.isSet(options.locale);
        // o.set stays 0 when --set is absent; a --set error means --format is not read at all.
        if (parser.isSet(options.set) && !positiveInt(parser.value(options.set), 1'000'000, o.set))
            o.error = QStringLiteral("--set takes a data set number from 1");
        else if (parser.isSet(options.format))
            readFormat(parser.value(options.format), o);
        // Checked once the format is known: --locale lines exist only as csv or tsv text, and a
        // workbook needs an explicit -o ("-" for standard output).
        if (o.ok() && o.locale && (o.format == TextFormat::Jsonl || o.format == TextFormat::Xlsx))
            o.error = QStringLiteral("--locale is for csv or tsv");
        else if (o.ok() && o.format == TextFormat::Xlsx && o.output.isEmpty())
            o.error = QStringLiteral("--format xlsx needs -o FILE (- for standard output)");
        break;
    case Command::SetInterval:
        // Kept as typed; its MM:SS form is not checked here.
        o.interval = positionals[0];
        break;
    case Command::Erase:
        // Only recorded here; nothing in this function refuses an erase without --yes.
        o.yes = parser.isSet(options.yes);
        break;
    case Command::Record: {
        o.output = parser.value(options.output);
        // `bytes` stays 0 unless --rotate-size passes both the bound of 2'000'000'000 and the
        // floor of 1024, so "512" and "0" are refused, and an absent option leaves 0, one file per
        // day. The checks of -o, --interval, --duration and --rotate-size stop at the first
        // failure.
        int bytes = 0;
        if (o.output.isEmpty())
            o.error = QStringLiteral("record needs -o FOLDER");
        else if (parser.isSet(options.interval) && !intervalMs(parser.value(options.interval), o.recordIntervalMs))
            o.error = QStringLiteral("--interval takes seconds from 0.2 to 86400, to the millisecond");
        else if (parser.isSet(options.duration) && !positiveInt(parser.value(options.duration), 1'000'000'000, o.durationSeconds))
            o.error = QStringLiteral("--duration takes whole seconds from 1");
        else if (parser.isSet(options.rotateSize)
                 && (!positiveInt(parser.value(options.rotateSize), 2'000'000'000, bytes) || bytes < 1024))
            o.error = QStringLiteral("--rotate-size takes a size in bytes from 1024");
        o.rotateBytes = bytes;
        // With an error in the file options the MQTT options are not read at all.
        if (!o.ok())
            break;
        o.mqttUrl = parser.value(options.mqtt);
        // Overrides the default prefix only when given, so an explicit empty --mqtt-prefix reaches
        // the check below and is refused.
        if (parser.isSet(options.mqttPrefix))
            o.mqttPrefix = parser.value(options.mqttPrefix);
        o.mqttCredentials = parser.value(options.mqttCredentials);
        o.mqttCa = parser.value(options.mqttCa);
        o.mqttDiscovery = !parser.isSet(options.noDiscovery);
        // 0 stays when --queue-limit is absent; startPublisher only replaces the publisher's bound
        // when the value is above 0.
        int limit = 0;
        if (parser.isSet(options.queueLimit) && !positiveInt(parser.value(options.queueLimit), 1'000'000'000, limit))
            o.error = QStringLiteral("--queue-limit takes a count of samples from 1");
        o.queueLimit = limit;
        // Options that only matter with --mqtt; giving any of them without a broker URL is refused
        // rather than ignored.
        const bool mqttOnly = parser.isSet(options.mqttPrefix) || parser.isSet(options.mqttCredentials)
                              || parser.isSet(options.mqttCa) || parser.isSet(options.noDiscovery) || parser.isSet(options.queueLimit);
        if (o.ok() && o.mqttUrl.isEmpty() && mqttOnly)
            o.error = QStringLiteral("the --mqtt-… options, --no-discovery and --queue-limit need --mqtt URL");
        else if (o.ok() && (o.mqttPrefix.isEmpty() || o.mqttPrefix.contains(QLatin1Char('+')) || o.mqttPrefix.contains(QLatin1Char('#'))))
            o.error = QStringLiteral("--mqtt-prefix takes a topic without + or #");
        break;
    }
    default:
        break;
    }
}

// "--simulate=SERIAL" is "--simulate" with the simulated meter's serial number.
QStringList takeSimulateSerial(const QStringList &arguments, Options &o)
{
    // Runs over the whole line before the command is found, so --simulate=SERIAL works before or
    // after the command word.
    QStringList out;
    const QString prefix = QStringLiteral("--simulate=");
    for (const QString &a : arguments) {
        // Rewritten to the plain flag because the simulate option takes no value and
        // QCommandLineParser would refuse "--simulate=X" with a value. With several occurrences
        // the last serial is kept.
        if (a.startsWith(prefix)) {
            o.simulateSerial = a.mid(prefix.size());
            out << QStringLiteral("--simulate");
            // A later valid occurrence does not clear this error; parseArguments returns as soon
            // as it sees it.
            if (o.simulateSerial.isEmpty() || o.simulateSerial.size() > 31)
                o.error = QStringLiteral("--simulate= takes a serial number of 1 to 31 characters");
        } else {
            out << a;
        }
    }
    return out;
}

} // namespace

bool takesJson(Command command)
{
    // Linear search over the four entries of kJsonCommands.
    return std::find(std::begin(kJsonCommands), std::end(kJsonCommands), command) != std::end(kJsonCommands);
}

bool usesMeter(Command command)
{
    // list and export only read files; Command::None has nothing to do.
    return command != Command::None && command != Command::List && command != Command::Export;
}

QString helpText(Command command)
{
    // Command::None, or a command without a table entry, falls through to the overview below.
    if (const CommandInfo *c = findCommand(command))
        return QString::fromUtf8(c->help);
    return QStringLiteral(
        "Usage: qx736-cli [--simulate] [--trace] COMMAND [options]\n"
        "The QX736 thermometer from a shell.\n"
        "\n"
        "Commands:\n"
        "  identify                 model, firmware version and serial number\n"
        "  live                     the four readings, one line per sample\n"
        "  download -o FILE.ch4     the logger memory into a collection file (--csv FOLDER,\n"
        "                           --xlsx FILE)\n"
        "  list FILE.ch4            the data sets of a collection file\n"
        "  export FILE.ch4 --set N  a data set as text or a workbook; export FILE.ghf: a graph file\n"
        "  info                     the meter's information\n"
        "  set-clock                the meter's clock to this computer's time\n"
        "  set-interval MM:SS       the logger's recording interval\n"
        "  erase --yes              erase the logger memory\n"
        "  scan                     every meter attached: node, serial, firmware, access\n"
        "  record -o FOLDER         log unattended into daily CSV files until stopped\n"
        "\n"
        "  --simulate   the built-in simulated meter instead of the one on USB\n"
        "  --trace      print every exchange with the meter in hex on standard error\n"
        "  --device D   the meter with serial number D, or at device node D (/dev/hidraw3);\n"
        "               without it, the first meter found\n"
        "  --simulate-profile FILE\n"
        "               the simulated meter follows the temperature profile in FILE\n"
        "               (lines \"SECONDS T1 T2 T3 T4\", readings in °C, ---- or OL; implies --simulate)\n"
        "  --help       this text; COMMAND --help: the command's own\n"
        "  --version    the version and licence\n"
        "  --json       identify, list, info and scan answer in JSON\n"
        "\n"
        "Exit status: 0 done, 1 the meter or a file failed, 2 bad usage, 3 live --exit-on-alarm\n"
        "saw an alarm.\n");
}

Options parseArguments(const QStringList &arguments)
{
    // Steps run in a fixed order and each returns at its first error: --simulate=SERIAL is
    // rewritten, the command word is split off, the rest goes through QCommandLineParser with that
    // command's options, then --help and --version, the common options, the positional count and
    // finally the command's own options.
    Options o;
    QStringList rest;
    const QStringList plain = takeSimulateSerial(arguments, o);
    if (!o.ok())
        return o;
    const CommandInfo *info = takeCommand(plain, o, rest);
    if (!o.ok())
        return o;

    QCommandLineParser parser;
    // A single dash with a word, as in -output, is read as --output; one-letter options such as -o
    // and -h work as usual.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const OptionSet options;
    options.addTo(parser, o.command);
    // parse, unlike process, returns errors instead of exiting, so unknown options and missing
    // values become o.error.
    if (!parser.parse(rest)) {
        o.error = parser.errorText();
        return o;
    }
    o.help = parser.isSet(options.help);
    o.version = parser.isSet(options.version);
    // Checked before the missing command: `qx736-cli --help` has no command and gets the overview,
    // while `live --help` keeps o.command set for helpText.
    if (o.help || o.version)
        return o;
    if (!info) {
        o.error = QStringLiteral("no command given");
        return o;
    }
    o.simulateProfile = parser.value(options.simulateProfile);
    // `--simulate-profile=` gives an empty value that isSet still reports as given.
    if (parser.isSet(options.simulateProfile) && o.simulateProfile.isEmpty()) {
        o.error = QStringLiteral("--simulate-profile needs a file");
        return o;
    }
    // A profile is played by the simulated meter only.
    o.simulate = parser.isSet(options.simulate) || !o.simulateProfile.isEmpty();
    o.trace = parser.isSet(options.trace);
    // `--device=` is given but empty, which is an error rather than the first meter found.
    if (parser.isSet(options.device)) {
        o.device = parser.value(options.device);
        if (o.device.isEmpty()) {
            o.error = QStringLiteral("--device needs a serial number or a device node");
            return o;
        }
    }
    // The parser knows --json only for these commands; testing takesJson first keeps isSet from
    // being asked about an option that was never added, which QCommandLineParser warns about.
    o.json = takesJson(o.command) && parser.isSet(options.json);

    const QStringList positionals = parser.positionalArguments();
    // Counts must match exactly. Too many names the first extra word: `list a.ch4 b` gives
    // `unexpected argument "b"`; too few gives `list needs a file` or `set-interval needs an
    // interval MM:SS`.
    if (positionals.size() != info->positionals) {
        o.error = positionals.size() > info->positionals
                      ? QStringLiteral("unexpected argument \"%1\"").arg(positionals.value(info->positionals))
                      : QStringLiteral("%1 needs %2").arg(QLatin1String(info->name),
                                                          o.command == Command::SetInterval
                                                              ? QStringLiteral("an interval MM:SS")
                                                              : QStringLiteral("a file"));
        return o;
    }
    readCommandOptions(parser, options, positionals, o);
    return o;
}

} // namespace qx::cli
