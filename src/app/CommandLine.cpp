// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "core/ProgramInfo.h"

#include <QCommandLineParser>
#include <vector>

namespace qx {

namespace {

// One value per row of kOptions; parse switches on it to fill the CommandLine.
enum class Option { Simulate, SimulateProfile, Trace, Service, Language, Device, QuitAfterStart, Help, Version };

struct OptionRow {
    Option option;
    const char *names;     // comma-separated
    const char *valueName; // empty: a switch
    const char *usage;     // the usage text's lines; empty: not shown
    // Only set for options that take a value; replaces Qt's own message when that value is
    // missing.
    const char *missing = ""; // said when the value is missing
};

// One table drives both the parser and the usage text, in the same order. quit-after-start has no
// usage line, so it works but is never listed.
const OptionRow kOptions[] = {
    {Option::Simulate, "simulate", "", "  --simulate         run against the built-in simulated meter\n"},
    {Option::SimulateProfile, "simulate-profile", "FILE",
     "  --simulate-profile FILE\n"
     "                     the simulated meter follows the temperature profile in FILE\n",
     "--simulate-profile needs a file"},
    {Option::Trace, "trace", "", "  --trace            print every exchange with the meter in hex on standard error\n"},
    {Option::Service, "service", "", "  --service          show the meter setup menu item\n"},
    {Option::Language, "language", "fr|en|de",
     "  --language L       the interface language for this run: fr (French), en (English)\n"
     "                     or de (German); without it, the one last chosen\n",
     "--language needs a value: fr, en or de"},
    {Option::Device, "device", "SERIAL|PATH",
     "  --device D         the meter with this serial number, or at this device node\n"
     "                     (/dev/hidraw3); without it, the first meter found\n",
     "--device needs a serial number or a device node"},
    {Option::QuitAfterStart, "quit-after-start", "", ""},
    {Option::Help, "h,help", "", "  -h, --help         this text\n"},
    {Option::Version, "v,version", "", "  -v, --version      the version and licence\n"},
};

// "h,help" becomes one option with two names; a row with a value name takes a value, the others
// are switches.
QCommandLineOption makeOption(const OptionRow &row)
{
    const QStringList names = QString::fromLatin1(row.names).split(QLatin1Char(','));
    QCommandLineOption o(names);
    if (*row.valueName)
        o.setValueName(QString::fromLatin1(row.valueName));
    return o;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine c;
    QCommandLineParser parser;
    // A word after a single dash is read as a long option, so "-help" is taken as --help and
    // "-simulate" as --simulate.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    std::vector<std::pair<Option, QCommandLineOption>> options;
    for (const OptionRow &row : kOptions) {
        options.emplace_back(row.option, makeOption(row));
        parser.addOption(options.back().second);
    }
    // Everything that is not an option is kept as a file to open.
    parser.addPositionalArgument(QStringLiteral("files"), QString(), QStringLiteral("[FILE…]"));
    // The rewrite below works only when Qt's error text reads exactly "Missing value after
    // '--name'." for a single-name row; any other error is passed on as Qt wrote it.
    if (!parser.parse(arguments)) {
        c.ok = false;
        c.error = parser.errorText();
        for (const OptionRow &row : kOptions)
            if (*row.missing && c.error == QStringLiteral("Missing value after '--%1'.").arg(QLatin1String(row.names)))
                c.error = QString::fromUtf8(row.missing);
        return c;
    }
    // Options are handled in table order; when more than one value is wrong, the error of the last
    // one in that order is the one kept, and ok stays false.
    for (const auto &[option, o] : options) {
        if (!parser.isSet(o))
            continue;
        switch (option) {
        case Option::Simulate: c.simulate = true; break;
        case Option::SimulateProfile:
            // A profile is played by the simulated meter, so it implies --simulate.
            c.simulateProfile = parser.value(o);
            c.simulate = true;
            // An empty value, as in --simulate-profile=, is rejected here, since the parser only
            // reports a value that is absent.
            if (c.simulateProfile.isEmpty()) {
                c.ok = false;
                c.error = QStringLiteral("--simulate-profile needs a file");
            }
            break;
        case Option::Trace: c.trace = true; break;
        case Option::Service: c.service = true; break;
        case Option::QuitAfterStart: c.quitAfterStart = true; break;
        case Option::Device:
            c.device = parser.value(o);
            if (c.device.isEmpty()) {
                c.ok = false;
                c.error = QStringLiteral("--device needs a serial number or a device node");
            }
            break;
        case Option::Language: {
            const QString value = parser.value(o);
            // A code languageFromCode does not know, such as "es", leaves no language and makes
            // the line fail.
            c.language = languageFromCode(value);
            if (!c.language) {
                c.ok = false;
                c.error = QStringLiteral("unknown language '%1' (use fr, en or de)").arg(value);
            }
            break;
        }
        case Option::Help:
        case Option::Version:
            // earlyAnswer gives their text before parse runs, so here they are only accepted.
            break; // answered before the application starts
        }
    }
    c.files = parser.positionalArguments();
    return c;
}

QString CommandLine::usage()
{
    QString text = QStringLiteral("Usage: qx736 [options] [FILE...]\n"
                                  "Opens each FILE as the open command would: .ghf into a graph window,\n"
                                  ".txt and .csv into a table window, .ch4 into the data logger window.\n\n");
    // Rows with an empty usage add nothing.
    for (const OptionRow &row : kOptions)
        text += QString::fromUtf8(row.usage);
    text += QStringLiteral("Qt's own options (-platform offscreen, -style ...) work too.\n");
    return text;
}

// Returns the usage or version text when either is asked for, before anything else starts; the
// first one on the line wins, so "-v -h" gives the version. Index 0, the program itself, is
// skipped.
std::optional<QString> CommandLine::earlyAnswer(const QStringList &arguments)
{
    // Only what comes before "--" is an option.
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("-help"))
            return usage();
        if (a == QLatin1String("--version") || a == QLatin1String("-v") || a == QLatin1String("-version"))
            return versionText(QStringLiteral("qx736"));
    }
    return std::nullopt;
}

} // namespace qx
