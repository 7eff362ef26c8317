// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of qx736-cli: which command, its options, and the help of each.
#include "alarms/AlarmRules.h"

#include <QString>
#include <QStringList>

namespace qx::cli {

enum class Command { None, Identify, Live, Download, List, Export, Info, SetClock, SetInterval, Erase, Scan, Record };

enum class TextFormat { Csv, Tsv, Jsonl, Xlsx };

struct Options {
    Command command = Command::None;
    bool help = false;     // --help: the command's help (the overview without a command)
    bool version = false;  // --version: the version and licence
    bool simulate = false; // the built-in simulated meter instead of USB
    bool trace = false;    // every device call in hex on standard error
    QString device;        // --device: the meter's serial number or device node; empty: the first
    QString simulateProfile; // --simulate-profile: the simulated meter follows this file

    int intervalSeconds = 2; // live: seconds between samples
    int samples = 0;         // live: 0 until stopped
    std::vector<AlarmRule> alarms; // live --alarm, in °C
    QString onAlarm;               // live --on-alarm: the command run when an alarm fires
    bool exitOnAlarm = false;      // live --exit-on-alarm
    QString output;          // -o: live, download, export; "-" is standard output
    QString csvFolder;       // download --csv
    QString workbook;        // download --xlsx; "-" is standard output
    QString file;            // list, export: the file read
    int set = 0;             // export --set, from 1; 0 when not given
    TextFormat format = TextFormat::Csv;
    bool locale = false;      // export --locale
    QString interval;         // set-interval MM:SS
    bool yes = false;         // erase --yes
    bool json = false;        // --json: one JSON document instead of the text for people
    QString simulateSerial;   // --simulate=SERIAL: the simulated meter's own serial number
    int durationSeconds = 0;  // record --duration: 0 until stopped
    qint64 rotateBytes = 0;   // record --rotate-size: 0 for one file per day
    int recordIntervalMs = 2000; // record --interval
    QString mqttUrl;          // record --mqtt: empty when not publishing
    QString mqttPrefix = QStringLiteral("qx736");
    QString mqttCredentials;  // record --mqtt-credentials
    QString mqttCa;           // record --mqtt-ca
    bool mqttDiscovery = true; // record: not --no-discovery
    qint64 queueLimit = 0;    // record --queue-limit: 0 for a week of samples

    QString error; // a usage error: empty when the line could be read
    bool ok() const { return error.isEmpty(); }
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
Options parseArguments(const QStringList &arguments);

// The overview (no command) or the help of one command.
QString helpText(Command command);

// Whether the command takes --json.
bool takesJson(Command command);

// "-" for a file: standard output.
inline bool isStandardOutput(const QString &path) { return path == QLatin1String("-"); }

// Whether the command talks to the meter.
bool usesMeter(Command command);

} // namespace qx::cli
