// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingJournal.h"

#include "core/FileErrors.h"
#include "core/DayCount.h"
#include "core/SafeFile.h"

#include <QDataStream>
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtEndian>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace qx {

namespace {

// The eight bytes every journal starts with; readJournal compares them byte for byte before it
// reads anything else.
constexpr char kMagic[8] = {'Q', 'X', '7', '3', '6', 'J', 'N', 'L'};
// 8 magic + 4 version + 8 start + 4 interval + 4 planned count + 8 extension step + 4 state length
// = 40 bytes, the part of the header whose size never varies; the chart state and the header check
// follow it.
constexpr int kFixedHeaderSize = 8 + 4 + 8 + 4 + 4 + 8 + 4; // up to the chart state
constexpr const char *kSuffix = ".qxj";

// Writes value little-endian at p and moves p past it, so that consecutive calls lay the fields
// end to end; the caller must leave room for sizeof(T) bytes.
template <class T> void put(char *&p, T value)
{
    qToLittleEndian(value, p);
    p += sizeof(T);
}
// Floating values are stored as their bit patterns, so they come back exactly, NaN and infinities
// included.
void putDouble(char *&p, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put<quint64>(p, bits);
}
void putFloat(char *&p, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put<quint32>(p, bits);
}
// Reads with the same widths and in the same order as put, advancing p; nothing checks the end of
// the buffer, so callers read only from buffers whose size is known.
template <class T> T get(const char *&p)
{
    const T v = qFromLittleEndian<T>(p);
    p += sizeof(T);
    return v;
}
double getDouble(const char *&p)
{
    const quint64 bits = get<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
float getFloat(const char *&p)
{
    const quint32 bits = get<quint32>(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray encodeHeader(const JournalHeader &h)
{
    // Starts zeroed at the fixed size; the state length is written in place and the state bytes
    // are appended after it.
    QByteArray out(kFixedHeaderSize, '\0');
    char *p = out.data();
    std::memcpy(p, kMagic, sizeof kMagic);
    p += sizeof kMagic;
    put<quint32>(p, kJournalVersion);
    putDouble(p, h.startTime);
    put<quint32>(p, h.interval);
    put<quint32>(p, h.plannedCount);
    putDouble(p, h.extensionStep);
    put<quint32>(p, quint32(h.chartState.size()));
    out += h.chartState;
    // The check covers the 40 fixed bytes and the chart state together, the same bytes readJournal
    // runs through in two steps.
    char crc[4];
    qToLittleEndian(quint32(crc32_z(0, reinterpret_cast<const Bytef *>(out.constData()), size_t(out.size()))), crc);
    out.append(crc, 4);
    return out;
}

// number is the sample's place in the recording, counting from 0; readJournal requires the numbers
// to run 0, 1, 2 … without a gap.
std::array<char, kJournalRecordSize> encodeRecord(quint32 number, const LiveSample &s)
{
    std::array<char, kJournalRecordSize> r{};
    char *p = r.data();
    put<quint32>(p, number);
    putDouble(p, s.time);
    *p++ = char(s.channelStatus);
    // The three padding bytes stay zero from the array's initialisation and keep the temperatures
    // at offset 4 + 8 + 1 + 3 = 16.
    p += 3;
    for (float t : s.temperature)
        putFloat(p, t);
    // The four temperatures end at byte 32, so the check covers everything in the record but
    // itself.
    put<quint32>(p, quint32(crc32_z(0, reinterpret_cast<const Bytef *>(r.data()), kJournalRecordSize - 4)));
    return r;
}

std::array<char, kJournalRecordSize> encodeAlarm(const JournalAlarm &a)
{
    std::array<char, kJournalRecordSize> r{};
    char *p = r.data();
    put<quint32>(p, kJournalAlarmMark);
    putDouble(p, a.time);
    *p++ = char(a.channel);
    *p++ = char(a.kind);
    *p++ = char((a.backToNormal ? 1 : 0) | (a.fahrenheit ? 2 : 0) | (a.hasMarkY ? 4 : 0) | (a.marked ? 8 : 0));
    // The spare byte after the flags (back to normal and marked, for example, give 1 | 8 = 9)
    // keeps the floats at offset 16, as in sample records.
    ++p;
    putFloat(p, a.markY);
    putFloat(p, a.limit);
    put<quint32>(p, a.color);
    putFloat(p, a.value);
    put<quint32>(p, quint32(crc32_z(0, reinterpret_cast<const Bytef *>(r.data()), kJournalRecordSize - 4)));
    return r;
}

// q points just past the marker; the fields are read in encodeAlarm's order, and the caller has
// already verified the check.
JournalAlarm decodeAlarm(const char *q)
{
    JournalAlarm a;
    a.time = getDouble(q);
    a.channel = quint8(*q++);
    a.kind = quint8(*q++);
    const quint8 flags = quint8(*q++);
    a.backToNormal = flags & 1;
    a.fahrenheit = flags & 2;
    a.hasMarkY = flags & 4;
    a.marked = flags & 8;
    ++q;
    a.markY = getFloat(q);
    a.limit = getFloat(q);
    a.color = get<quint32>(q);
    a.value = getFloat(q);
    return a;
}

// Sets the message when one is wanted and returns false, so a caller can write return fail(...) in
// one line.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

JournalRead readJournal(const QString &path, JournalContent &content, QString *error)
{
    // Reset first, so nothing of an earlier read remains in content.
    content = {};
    // A path that exists but is not a regular file gives NotAFile and a missing path gives
    // CannotOpen, both with the same message.
    const bool notAFile = existsButNotRegularFile(path);
    if (notAFile || !QFileInfo::exists(path)) {
        fail(error, QCoreApplication::translate("RecordingJournal", "ce n'est pas un fichier"));
        return notAFile ? JournalRead::NotAFile : JournalRead::CannotOpen;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, f.errorString());
        return JournalRead::CannotOpen;
    }
    // Every header fault returns BadHeader with a translated reason; each reason is marked for
    // extraction where it is used.
    const auto bad = [&](const char *why) {
        fail(error, QCoreApplication::translate("RecordingJournal", why));
        return JournalRead::BadHeader;
    };
    const qint64 size = f.size();
    // Below 44 bytes the file cannot hold even the fixed part and the header check.
    if (size < kFixedHeaderSize + 4)
        return bad(QT_TRANSLATE_NOOP("RecordingJournal", "trop court"));
    const QByteArray fixed = f.read(kFixedHeaderSize);
    if (fixed.size() != kFixedHeaderSize || std::memcmp(fixed.constData(), kMagic, sizeof kMagic) != 0)
        return bad(QT_TRANSLATE_NOOP("RecordingJournal", "ce n'est pas un journal QX736"));
    const char *p = fixed.constData() + sizeof kMagic;
    if (get<quint32>(p) != kJournalVersion)
        return bad(QT_TRANSLATE_NOOP("RecordingJournal", "version inconnue"));
    JournalHeader &h = content.header;
    h.startTime = getDouble(p);
    h.interval = get<quint32>(p);
    h.plannedCount = get<quint32>(p);
    h.extensionStep = getDouble(p);
    // The state length comes from the file itself, so it is bounded both by kMaxJournalChartState
    // and by what the file holds: in a 100-byte file it may be at most 100 − 40 − 4 = 56.
    const quint32 stateSize = get<quint32>(p);
    // The length is checked against the file before anything is allocated for it.
    if (stateSize > kMaxJournalChartState || qint64(stateSize) + 4 > size - kFixedHeaderSize)
        return bad(QT_TRANSLATE_NOOP("RecordingJournal", "en-tête plus long que le fichier"));
    h.chartState = f.read(stateSize);
    const QByteArray crcBytes = f.read(4);
    // Checked again after reading, in case fewer bytes arrive than the size promised.
    if (h.chartState.size() != qint64(stateSize) || crcBytes.size() != 4)
        return bad(QT_TRANSLATE_NOOP("RecordingJournal", "en-tête coupé"));
    // Recomputed in two steps over the same bytes that encodeHeader checked in one: first the 40
    // fixed bytes, then the state.
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(fixed.constData()), size_t(fixed.size()));
    crc = crc32_z(crc, reinterpret_cast<const Bytef *>(h.chartState.constData()), size_t(h.chartState.size()));
    if (qFromLittleEndian<quint32>(crcBytes.constData()) != crc)
        return bad(QT_TRANSLATE_NOOP("RecordingJournal", "contrôle de l'en-tête faux"));
    // A zero planned count or a start that is not finite fails even when the check is good.
    if (h.plannedCount == 0 || !std::isfinite(h.startTime))
        return bad(QT_TRANSLATE_NOOP("RecordingJournal", "en-tête hors limites"));

    // Only whole 36-byte records count. A header with 10 state bytes ends at 54, so a 167-byte
    // file holds 3 records with 5 bytes over, and that sets tornTail.
    const qint64 records = (size - f.pos()) / kJournalRecordSize;
    content.tornTail = (size - f.pos()) % kJournalRecordSize != 0;
    // records comes from the file's size, so the reservation never exceeds the planned count.
    content.samples.reserve(std::size_t(std::min<qint64>(records, h.plannedCount)));
    // Alarms come between the samples and take no sample number.
    qint64 i = 0;
    // Stops once the planned number of samples has been read; any records beyond it are left
    // unread and counted as dropped below.
    for (qint64 read = 0; read < records && i < qint64(h.plannedCount); ++read) {
        char r[kJournalRecordSize];
        if (f.read(r, kJournalRecordSize) != kJournalRecordSize) {
            content.tornTail = true;
            break;
        }
        const char *q = r;
        const quint32 number = get<quint32>(q);
        // The check is taken from the record's last four bytes, since q has only passed the
        // number.
        const quint32 check = qFromLittleEndian<quint32>(r + kJournalRecordSize - 4);
        const bool checked = check == crc32_z(0, reinterpret_cast<const Bytef *>(r), kJournalRecordSize - 4);
        // A marker number whose check fails is handled as a sample below, where it fails and ends
        // the journal.
        if (checked && number == kJournalAlarmMark) {
            const JournalAlarm a = decodeAlarm(q);
            // An alarm that cannot be one ends the journal as a spoiled record does.
            if (a.channel > 3 || a.kind > 6 /* the seven kinds of rule */ || !std::isfinite(a.time) || a.color > 0xFFFFFF) {
                content.tornTail = true;
                break;
            }
            content.alarms.push_back(a);
            continue;
        }
        // i counts samples only, so after an alarm the next sample must still carry the number
        // that follows the last sample.
        if (!checked || number != quint32(i)) {
            content.tornTail = true; // a torn or spoiled write ends the recording there
            break;
        }
        ++i;
        LiveSample s;
        s.time = getDouble(q);
        s.channelStatus = quint8(*q++);
        // Skips the padding to reach the temperatures at offset 16.
        q += 3;
        for (float &t : s.temperature)
            t = getFloat(q);
        content.samples.push_back(s);
    }
    // Any record read as neither a sample nor an alarm, whether after a break or beyond the
    // planned count, marks the tail as dropped.
    if (qint64(content.samples.size() + content.alarms.size()) < records)
        content.tornTail = true;
    // A dropped tail still reads as Ok: the records before it are kept.
    return JournalRead::Ok;
}

RecordingJournal::RecordingJournal() = default;
RecordingJournal::~RecordingJournal() { close(); }

bool RecordingJournal::begin(const QString &path, const JournalHeader &header, qint64 nowMs, QString *error)
{
    // Any journal still open is synced and closed first, and the sample numbering restarts at 0.
    close();
    m_path = path;
    m_next = 0;
    m_file.setFileName(path);
    // errno is cleared so that the reason given comes from this open; when the system sets none,
    // Qt's message is used instead.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(error, errno != 0 ? systemReason(errno) : m_file.errorString());
    const QByteArray h = encodeHeader(header);
    errno = 0;
    if (m_file.write(h) != h.size()) {
        // A full folder may cut the header short without a word from Qt.
        const QString why = systemReason(errno != 0 ? errno : ENOSPC);
        m_file.close();
        // The partly written file is removed, so it is never offered back as a journal.
        m_file.remove();
        return fail(error, why);
    }
    ::fsync(m_file.handle());
    m_lastSyncMs = nowMs;
    return true;
}

bool RecordingJournal::append(const LiveSample &sample, qint64 nowMs)
{
    if (!m_file.isOpen())
        return false;
    // The number written is m_next, which is raised only after the whole record was written.
    if (!write(encodeRecord(m_next, sample), nowMs))
        return false;
    ++m_next;
    return true;
}

bool RecordingJournal::append(const JournalAlarm &alarm, qint64 nowMs)
{
    // Alarms take no number: m_next stays as it is, so the next sample continues the sequence.
    return m_file.isOpen() && write(encodeAlarm(alarm), nowMs);
}

bool RecordingJournal::write(const std::array<char, kJournalRecordSize> &r, qint64 nowMs)
{
    // Unbuffered: the record reaches the system at once, whatever happens to this program.
    if (m_file.write(r.data(), kJournalRecordSize) != kJournalRecordSize) {
        // After a short write the file is closed; later appends then return false at their isOpen
        // check, and the file stays on disk with what reached it.
        m_file.close();
        return false;
    }
    // Syncs only when a record arrives and at most every kJournalSyncIntervalMs: with the last
    // sync at 1000 ms, a write at 5999 does not sync and one at 6000 does.
    if (nowMs - m_lastSyncMs >= kJournalSyncIntervalMs)
        sync(nowMs);
    return true;
}

// fdatasync flushes the records' data without forcing other file metadata; begin and close use the
// fuller fsync.
void RecordingJournal::sync(qint64 nowMs)
{
    ::fdatasync(m_file.handle());
    m_lastSyncMs = nowMs;
}

void RecordingJournal::close()
{
    // A second call, or a call on a journal that was never opened, does nothing.
    if (!m_file.isOpen())
        return;
    ::fsync(m_file.handle());
    m_file.close();
}

void RecordingJournal::remove()
{
    // Clearing the path makes a repeated remove do nothing.
    close();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

namespace {
// A host name as it can stand in a file name.
QString hostTag(QString host)
{
    // Every character outside letters, digits, dot, underscore and dash becomes one underscore, so
    // "lab pc" gives "lab_pc".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    host.replace(unsafe, QStringLiteral("_"));
    // An empty name falls back to "localhost", so the '@' part of a journal name is never empty.
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}
} // namespace

// An empty host means this computer's name as the system reports it; the file-name tag is derived
// from it at each use.
JournalFolder::JournalFolder(QString folder, QString host)
    : m_folder(std::move(folder)), m_host(host.isEmpty() ? QSysInfo::machineHostName() : std::move(host))
{
}
JournalFolder::~JournalFolder() = default;

JournalAccess JournalFolder::acquire()
{
    JournalAccess access;
    // Once the folder is held, further calls report Held without touching the lock again.
    if (m_held) {
        access.state = JournalAccess::Held;
        return access;
    }
    // With no folder configured, the state stays Unavailable and the reason is the system's text
    // for ENOENT.
    if (m_folder.isEmpty()) {
        access.reason = systemReason(ENOENT);
        return access;
    }
    // An existing folder is used as it is; otherwise it is created together with its parents.
    if (!QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder)) {
        // mkpath keeps the reason to itself: the nearest existing folder tells it.
        QString parent = m_folder;
        // Climbs to the nearest ancestor that exists: if it is a folder, creation was refused
        // (EACCES); if it is a file, some part of the path is not a folder (ENOTDIR).
        while (!parent.isEmpty() && !QFileInfo(parent).exists())
            parent = QFileInfo(parent).path();
        access.reason = systemReason(QFileInfo(parent).isDir() ? EACCES : ENOTDIR);
        return access;
    }
    // A new lock object at each attempt; the lock file lives inside the journal folder itself.
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("journals.lock")));
    // Only a living program holds the folder: the lock of one that died here is taken over.
    m_lock->setStaleLockTime(0);
    errno = 0;
    m_held = m_lock->tryLock(0);
    // errno is saved at once, before the error queries below can change it.
    const int saved = errno;
    if (m_held) {
        access.state = JournalAccess::Held;
        return access;
    }
    switch (m_lock->error()) {
    // The holder's pid and host are read from the lock file; otherHost is set only when a host is
    // recorded and differs from this machine's name.
    case QLockFile::LockFailedError: {
        QString app;
        access.state = JournalAccess::HeldElsewhere;
        m_lock->getLockInfo(&access.pid, &access.host, &app);
        access.otherHost = !access.host.isEmpty() && access.host != QSysInfo::machineHostName();
        break;
    }
    case QLockFile::PermissionError: access.reason = systemReason(EACCES); break;
    // Other failures use the saved errno, or EIO when the system left none.
    default: access.reason = systemReason(saved != 0 ? saved : EIO); break;
    }
    return access;
}

bool JournalFolder::takeOver()
{
    if (m_held)
        return true;
    // A lock object is needed from an earlier acquire; without one the call returns false.
    if (!m_lock)
        return false;
    // The lock file found there is deleted, then the lock is tried once without waiting.
    m_lock->removeStaleLockFile();
    m_held = m_lock->tryLock(0);
    return m_held;
}

QString JournalFolder::newJournalPath(double startTime) const
{
    // Names take the form realtime-<stamp>@<host>.qxj, with the start time to the second.
    const QString stamp = fromDayCount(startTime).toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString host = QLatin1Char('@') + hostTag(m_host);
    QString path = QDir(m_folder).filePath(QStringLiteral("realtime-%1%2%3").arg(stamp, host, kSuffix));
    // On a clash a counter starting at 2 goes before the '@': realtime-<stamp>-2@<host>.qxj, then
    // -3 and so on. The chained args fill %1 with the stamp, %2 with the counter, and %3 and %4
    // with the host part and the suffix.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(m_folder).filePath(QStringLiteral("realtime-%1-%2%3%4").arg(stamp).arg(n).arg(host, kSuffix));
    return path;
}

QStringList JournalFolder::journals() const
{
    // Sorted by name; for one host the stamp comes right after the fixed prefix, so the list runs
    // in start order.
    QStringList out;
    const QDir dir(m_folder);
    // own is this computer's ending, "@<tag>.qxj"; names without any '@' are kept as well.
    const QString own = QLatin1Char('@') + hostTag(m_host) + QLatin1String(kSuffix);
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.qxj")}, QDir::Files | QDir::NoDotAndDotDot,
                                                QDir::Name)) {
        // Another computer's recording may be running there still.
        const QString name = f.fileName();
        if (name.endsWith(own) || !name.contains(QLatin1Char('@')))
            out << f.absoluteFilePath();
    }
    return out;
}

QString JournalFolder::setAside(const QString &path) const
{
    QString target = path + QStringLiteral(".damaged");
    // Takes the first free name among path.damaged, path.damaged2, path.damaged3 and so on; an
    // empty result means the rename failed and the file is still where it was.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace qx
