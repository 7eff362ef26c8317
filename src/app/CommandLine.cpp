#include "CommandLine.h"

namespace qx {

namespace {

// "--language de" or "--language=de"; anything but fr, en or de is refused.
void parseLanguage(CommandLine &c, const QStringList &arguments, qsizetype &i)
{
    const QString &a = arguments[i];
    QString value;
    if (a.startsWith(QStringLiteral("--language=")))
        value = a.mid(int(sizeof "--language=") - 1);
    else if (i + 1 < arguments.size())
        value = arguments[++i];
    else {
        c.ok = false;
        c.error = QStringLiteral("--language needs a value: fr, en or de");
        return;
    }
    c.language = languageFromCode(value);
    if (!c.language) {
        c.ok = false;
        c.error = QStringLiteral("unknown language '%1' (use fr, en or de)").arg(value);
    }
}

// "--simulate-profile FILE" or "--simulate-profile=FILE"; a profile is played by the
// simulated meter, so it implies --simulate.
void parseProfile(CommandLine &c, const QStringList &arguments, qsizetype &i)
{
    const QString &a = arguments[i];
    if (a.startsWith(QStringLiteral("--simulate-profile=")))
        c.simulateProfile = a.mid(int(sizeof "--simulate-profile=") - 1);
    else if (i + 1 < arguments.size())
        c.simulateProfile = arguments[++i];
    if (c.simulateProfile.isEmpty()) {
        c.ok = false;
        c.error = QStringLiteral("--simulate-profile needs a file");
        return;
    }
    c.simulate = true;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine c;
    for (qsizetype i = 1; i < arguments.size() && c.error.isEmpty(); ++i) {
        const QString &a = arguments[i];
        if (a == "--simulate")
            c.simulate = true;
        else if (a == "--trace")
            c.trace = true;
        else if (a == "--service")
            c.service = true;
        else if (a == "--quit-after-start")
            c.quitAfterStart = true;
        else if (a == "--simulate-profile" || a.startsWith("--simulate-profile="))
            parseProfile(c, arguments, i);
        else if (a == "--language" || a.startsWith("--language="))
            parseLanguage(c, arguments, i);
        else if (a.startsWith('-') && a != "--help" && a != "-h") {
            // Qt's own options (-platform, -style …) are taken by QApplication first.
            c.ok = false;
            c.error = QString("unknown option %1").arg(a);
        } else if (a == "--help" || a == "-h") {
            c.ok = false;
        }
    }
    return c;
}

QString CommandLine::usage()
{
    return QStringLiteral("Usage: qx736 [--simulate] [--simulate-profile FILE] [--trace] [--service] [--language fr|en|de]\n"
                          "  --simulate  run against the built-in simulated meter\n"
                          "  --simulate-profile FILE  the simulated meter follows the temperature profile in FILE\n"
                          "  --trace     print every exchange with the meter in hex on standard error\n"
                          "  --service   show the meter setup menu item\n"
                          "  --language  the interface language for this run: fr (French), en (English)\n"
                          "              or de (German); without it, the one last chosen\n");
}

} // namespace qx
