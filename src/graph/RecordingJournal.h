// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal of a running real-time recording: every sample goes to disk as it arrives,
// so a crash, a power cut or a killed program loses at most the last few seconds. A
// journal left behind is offered back at the next start.
//
// File layout, little-endian:
//   header:  "QX736JNL", u32 version, f64 start (day count), u32 interval (s), u32 planned
//            count, f64 axis extension step (days), u32 N, N bytes of the chart's state
//            block as prepared for the Run, u32 CRC-32 of everything before it
//   records: 36 bytes each: u32 sample number, f64 time (day count), u8 channel status,
//            3 bytes 0, 4 x f32 temperatures (°C), u32 CRC-32 of the 32 bytes before it
//   alarms:  36 bytes among the records: u32 0xFFFFFFFF, f64 time, u8 channel, u8 kind,
//            u8 flags (bit 0 back to normal, bit 1 °F shown, bit 2 mark Y given, bit 3
//            marked on the chart), u8 0,
//            f32 mark Y (°C), f32 limit, u32 colour (0x00BBGGRR), f32 value, u32 CRC-32
// A record whose check or number is wrong ends the journal: a torn last write is dropped,
// never read as data.
#include "meter/MeterSession.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QLockFile;

namespace qx {

inline constexpr int kJournalRecordSize = 36;
inline constexpr quint32 kJournalVersion = 1;
// A journal's chart state is the chart as a Run prepares it, never more than this.
inline constexpr qint64 kMaxJournalChartState = 64ll * 1024 * 1024;
// The disk is asked to keep the records at most this often.
inline constexpr qint64 kJournalSyncIntervalMs = 5000;

struct JournalHeader {
    double startTime = 0;    // day count
    quint32 interval = 0;    // seconds between samples
    quint32 plannedCount = 0;
    double extensionStep = 0; // days the X axis is pushed past a late sample
    QByteArray chartState;    // the chart as prepared before the Run started
};

// An alarm of the recording, or its return to normal: enough to put its mark back.
struct JournalAlarm {
    double time = 0; // day count
    quint8 channel = 0;
    quint8 kind = 0; // AlarmKind
    bool backToNormal = false;
    bool fahrenheit = false;
    bool hasMarkY = false;
    bool marked = false; // the alarm put a mark on the chart
    float markY = 0; // °C
    float limit = 0;
    quint32 color = 0;
    float value = 0;

    bool operator==(const JournalAlarm &) const = default;
};
inline constexpr quint32 kJournalAlarmMark = 0xFFFFFFFFu;

struct JournalContent {
    JournalHeader header;
    std::vector<LiveSample> samples;
    std::vector<JournalAlarm> alarms;
    bool tornTail = false; // bytes after the last whole record were dropped
};

enum class JournalRead { Ok, NotAFile, CannotOpen, BadHeader };

// Reads a journal; a damaged or foreign file gives BadHeader (and `error` says why).
JournalRead readJournal(const QString &path, JournalContent &content, QString *error = nullptr);

class RecordingJournal {
public:
    RecordingJournal();
    ~RecordingJournal();

    bool isOpen() const { return m_file.isOpen(); }
    const QString &path() const { return m_path; }

    // Creates the journal and writes its header; false (with `error`) when it cannot.
    bool begin(const QString &path, const JournalHeader &header, qint64 nowMs, QString *error = nullptr);
    // One sample, written and flushed; the disk is asked to keep it at most every few
    // seconds. False when the write failed: the journal is closed and kept.
    bool append(const LiveSample &sample, qint64 nowMs);
    // An alarm beside the samples, written and flushed the same way.
    bool append(const JournalAlarm &alarm, qint64 nowMs);
    // No more samples: synced and closed, the file kept until the user decides.
    void close();
    // The user has decided about the recording: the file goes.
    void remove();

private:
    void sync(qint64 nowMs);
    bool write(const std::array<char, kJournalRecordSize> &record, qint64 nowMs);

    QFile m_file;
    QString m_path;
    quint32 m_next = 0;
    qint64 m_lastSyncMs = 0;
};

// Whether the journals can be kept, and if not, why.
struct JournalAccess {
    enum State {
        Held,          // this program keeps its journals in the folder
        HeldElsewhere, // another program holds the folder: `pid` on `host`
        Unavailable,   // the folder cannot be made or written: `reason`
    };
    State state = Unavailable;
    qint64 pid = 0;
    QString host;
    bool otherHost = false; // the holder runs on another computer sharing this home
    QString reason;
};

// The folder of the journals, held by one program at a time. Each computer sharing a
// home sees only its own journals (and those written before computers were told apart).
class JournalFolder {
public:
    // `host` names this computer; by default the system's host name.
    explicit JournalFolder(QString folder, QString host = QString());
    ~JournalFolder();

    // Takes the folder when it is free; tried again at each call until it is held.
    JournalAccess acquire();
    // Takes the folder from a program on another computer, which cannot be asked; true
    // when it is held then.
    bool takeOver();
    bool held() const { return m_held; }
    const QString &host() const { return m_host; }
    const QString &folder() const { return m_folder; }
    // A new journal's name for a recording started at `startTime` (day count).
    QString newJournalPath(double startTime) const;
    // The journals left behind, oldest first.
    QStringList journals() const;
    // Moves a damaged journal aside so it is never offered again nor lost; the new name.
    QString setAside(const QString &path) const;

private:
    QString m_folder;
    QString m_host;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

} // namespace qx
