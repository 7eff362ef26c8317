// SPDX-License-Identifier: GPL-3.0-or-later
#include "PublishQueue.h"

#include "core/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace qx {

namespace {

constexpr char kSegmentMagic[8] = {'Q', 'X', '7', '3', '6', 'P', 'B', 'Q'};
constexpr char kAckMagic[8] = {'Q', 'X', '7', '3', '6', 'A', 'C', 'K'};
// The version follows the magic in every file header. The whole 12 bytes are compared, so a file
// of another version fails the header check.
constexpr quint32 kQueueVersion = 1;
constexpr qint64 kFileHeader = 12;     // magic, version
constexpr qint64 kRecordHead = 12;     // length, sequence
// A record is a 4-byte length, an 8-byte sequence, the payload and a 4-byte CRC, all
// little-endian. A 100-byte payload takes 116 bytes.
constexpr qint64 kRecordOverhead = 16; // length, sequence, check
// An acknowledgement record is an 8-byte first sequence, an 8-byte last sequence and a CRC over
// those 16 bytes. A first of 0 means everything through last.
constexpr qint64 kAckRecord = 20;      // first, last, check
constexpr qint64 kScanChunk = 32 * 1024;
const QString kAckLogName = QStringLiteral("acknowledged.qxa");

quint32 checksum(const char *data, qint64 size)
{
    // zlib CRC-32 starting from 0. For a record it covers the 12-byte head and the payload, not
    // the stored check.
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), size_t(size)));
}

QByteArray fileHeader(const char (&magic)[8])
{
    QByteArray h(kFileHeader, '\0');
    std::memcpy(h.data(), magic, 8);
    qToLittleEndian<quint32>(kQueueVersion, h.data() + 8);
    return h;
}

// Exactly `size` bytes at `offset`; false when the file holds fewer.
bool readAt(int fd, char *data, qint64 size, qint64 offset)
{
    // Short reads continue from where they stopped, and EINTR is retried. End of file (0) or any
    // other error ends with false.
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Takes back what a refused write left at the end of a file; when even that fails, open()
// cuts the piece off as a torn record.
void cutTo(int fd, qint64 size)
{
    // Retries only on EINTR. Any other failure is left for open() to repair.
    while (::ftruncate(fd, off_t(size)) != 0 && errno == EINTR) {
    }
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Reads a file front to back through a window of its own, so that checking a segment
// never holds more than a chunk of it.
class ChunkReader {
public:
    ChunkReader(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    // The `n` bytes at `offset`, or null when the file ends before them.
    const char *at(qint64 offset, qint64 n)
    {
        // Written as n > m_size - offset so that offset + n cannot overflow. A request running
        // past the end gives null.
        if (offset < 0 || n > m_size - offset)
            return nullptr;
        if (offset < m_start || offset + n > m_start + m_buffer.size()) {
            // The window is refilled, starting at offset, whenever the request is not wholly
            // inside it. It is at least 32 KiB, or the record's size if larger, but never past the
            // end. A 100000-byte file read at 98000 for 16 bytes loads 2000 bytes.
            const qint64 take = std::min(std::max(n, kScanChunk), m_size - offset);
            m_buffer.resize(take);
            if (!readAt(m_fd, m_buffer.data(), take, offset)) {
                m_buffer.clear();
                return nullptr;
            }
            m_start = offset;
        }
        return m_buffer.constData() + (offset - m_start);
    }

private:
    int m_fd;
    qint64 m_size;
    qint64 m_start = 0;
    QByteArray m_buffer;
};

// The number of a segment's first record as its bytes give it, unchecked: 0 when there is none.
quint64 firstSequenceIn(const QString &path)
{
    QFile f(path);
    char head[kFileHeader + kRecordHead];
    if (!f.open(QIODevice::ReadOnly) || f.read(head, sizeof head) != qint64(sizeof head))
        return 0;
    // The sequence sits after the 12-byte header and the 4-byte length, at bytes 16 to 23. A file
    // too short to hold it gives 0 and sorts first.
    return qFromLittleEndian<quint64>(head + kFileHeader + 4);
}

} // namespace

// A file descriptor closed with its owner.
class PublishQueue::File {
public:
    explicit File(int fd) : fd(fd) {}
    ~File()
    {
        if (fd >= 0)
            ::close(fd);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    int fd;
};

PublishQueue::PublishQueue() = default;
PublishQueue::~PublishQueue() { close(); }

void PublishQueue::fail(const QString &what, int errnoValue)
{
    // The system's wording is appended only when an errno is given.
    m_error = errnoValue != 0 ? QStringLiteral("%1: %2").arg(what, systemReason(errnoValue)) : what;
}

QString PublishQueue::segmentPath(quint64 first) const
{
    // Names are zero-padded to 20 digits, enough for any quint64, so name order is number order.
    // First 42 gives segment-00000000000000000042.qxq.
    return QDir(m_folder).filePath(QStringLiteral("segment-%1.qxq").arg(first, 20, 10, QLatin1Char('0')));
}

bool PublishQueue::open(const QString &folder, qint64 bound)
{
    // close() syncs and releases any folder held before.
    close();
    reset();
    m_folder = folder;
    if (bound < 1) {
        m_error = QStringLiteral("the queue's bound must be at least one message, not %1").arg(bound);
        return false;
    }
    m_bound = bound;
    if (folder.isEmpty()) {
        fail(QStringLiteral("no folder for the queue"), ENOENT);
        return false;
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        // mkpath keeps the reason to itself: the nearest existing folder tells it.
        QString parent = folder;
        // The walk climbs to the nearest existing ancestor. For /a/b/c with only /a present: /a a
        // folder gives EACCES, /a a file gives ENOTDIR.
        while (!parent.isEmpty() && !QFileInfo::exists(parent) && parent != QFileInfo(parent).path())
            parent = QFileInfo(parent).path();
        fail(QStringLiteral("cannot create the queue folder %1").arg(native(folder)),
             QFileInfo(parent).isDir() ? EACCES : ENOTDIR);
        return false;
    }
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("queue.lock")));
    // Only a living program holds the queue: the lock of one killed is taken over.
    m_lock->setStaleLockTime(0);
    // errno is cleared so that a value left by tryLock can be told from an older one.
    errno = 0;
    if (!m_lock->tryLock(0)) {
        const int saved = errno;
        qint64 pid = 0;
        QString host, app;
        // LockFailedError means another process holds the lock, which is named by its pid and
        // host.
        if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &app))
            m_error = QStringLiteral("the queue %1 is in use by process %2 on %3").arg(native(folder)).arg(pid).arg(host);
        else
            fail(QStringLiteral("cannot use the queue folder %1").arg(native(folder)),
                 m_lock->error() == QLockFile::PermissionError ? EACCES : (saved != 0 ? saved : EIO));
        m_lock.reset();
        return false;
    }

    QStringList warnings;
    quint64 floor = 0;
    // The log gives the floor, meaning everything through it is acknowledged, and fills
    // m_acksAhead with the ranges acknowledged beyond it.
    if (!readAckLog(floor, warnings)) {
        closeFiles();
        return false;
    }
    // What the log says was acknowledged ahead; rebuilt below from the records that are there.
    std::map<quint64, quint64> loggedAhead;
    // The logged ranges are moved aside so that m_acksAhead and its count are rebuilt only from
    // records actually found. The lambda below still consults the logged ones.
    loggedAhead.swap(m_acksAhead);
    m_acksAheadCount = 0;
    const auto acked = [&](quint64 sequence) {
        if (sequence <= floor)
            return true;
        auto it = loggedAhead.upper_bound(sequence);
        // upper_bound finds the first range starting after the sequence; the range before it is
        // the only one that can hold it. With {5:7} logged, 6 finds 5..7 and 7 >= 6 gives true.
        return it != loggedAhead.begin() && std::prev(it)->second >= sequence;
    };

    // The segments in the order of their first records, whatever their names say.
    const QDir dir(folder);
    std::vector<std::pair<quint64, QString>> files;
    // ".moving" names are included so that a rename cut short between the two passes below is
    // still picked up.
    for (const QString &name : dir.entryList({QStringLiteral("segment-*.qxq"), QStringLiteral("segment-*.qxq.moving")}, QDir::Files,
                                                   QDir::Name))
        files.emplace_back(firstSequenceIn(dir.filePath(name)), dir.filePath(name));
    // The sort is stable on the first sequence, so equal keys keep name order.
    std::stable_sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList misnamed;
    quint64 previous = 0;
    for (const auto &[key, path] : files) {
        Segment segment;
        // Records acknowledged before the first unacknowledged one are skipped and not counted.
        // That first one becomes the head. After it every record counts, and acknowledged ones go
        // back into m_acksAhead, so pending() is records minus acks ahead.
        const auto record = [&](quint64 sequence, qint64 offset, quint32 length, qint64 index) {
            if (!m_headValid) {
                if (acked(sequence))
                    return;
                m_head = {m_segments.size(), offset, sequence, length, index};
                m_headValid = true;
                m_records = 1;
                return;
            }
            ++m_records;
            if (acked(sequence))
                addAckAhead(sequence);
        };
        // `previous` is the last sequence of the segment kept before, so a record not above it
        // ends the scan. Sequences keep rising across segments. -1 is an error, 0 is nothing kept,
        // 1 is kept.
        const int kept = scanSegment(path, segment, previous, record, warnings);
        if (kept < 0) {
            closeFiles();
            return false;
        }
        if (kept == 0)
            continue;
        m_segments.push_back(segment);
        previous = segment.last;
        // misnamed runs parallel to m_segments: empty when the file already bears the name of its
        // first record, its path otherwise.
        misnamed << (path == segmentPath(segment.first) ? QString() : path);
    }
    // Each kept under the name its first record gives, by way of a name no other has.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < m_segments.size(); ++i) {
            QString &from = misnamed[qsizetype(i)];
            if (from.isEmpty())
                continue;
            const QString to = pass == 0 ? segmentPath(m_segments[i].first) + QStringLiteral(".moving")
                                         : segmentPath(m_segments[i].first);
            if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                fail(QStringLiteral("cannot rename %1").arg(native(from)), errno);
                closeFiles();
                return false;
            }
            from = pass == 0 ? to : QString();
            m_folderChanged = true;
        }
    // m_lastSequence is never below the floor. push() then refuses sequences already acknowledged,
    // even when no segment remains.
    m_lastSequence = std::max(previous, floor);
    // Everything below the head is acknowledged. With no head, everything through the last
    // sequence is.
    m_through = m_headValid ? m_head.sequence - 1 : m_lastSequence;

    if (!m_segments.empty()) {
        const QString tail = segmentPath(m_segments.back().first);
        // The tail is opened for appending, since push() writes new records at its end.
        const int fd = ::open(QFile::encodeName(tail).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (fd < 0) {
            fail(QStringLiteral("cannot open %1").arg(native(tail)), errno);
            closeFiles();
            return false;
        }
        m_tail = std::make_unique<File>(fd);
    }
    if (!m_headValid)
        m_head = {m_segments.empty() ? 0 : m_segments.size() - 1, 0, 0, 0, 0};
    forgetSegmentsBeforeHead();
    m_open = true;
    // A smaller bound than before: the oldest go, said like any other drop.
    bool dropped = false;
    // pending() above a lowered bound drops the oldest. A single floor record then logs them all.
    while (pending() > m_bound) {
        dropOldest(false);
        dropped = true;
    }
    if (dropped)
        appendAck(0, m_through);
    m_warning = warnings.join(QStringLiteral("; "));
    return true;
}

int PublishQueue::scanSegment(const QString &path, Segment &segment, quint64 after,
                              const std::function<void(quint64, qint64, quint32, qint64)> &record,
                              QStringList &warnings)
{
    const QString name = QFileInfo(path).fileName();
    // Read-write, because a torn end is truncated in place.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fail(QStringLiteral("cannot open %1").arg(native(path)), errno);
        return -1;
    }
    File file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(QStringLiteral("cannot read %1").arg(native(path)), errno != 0 ? errno : EINVAL);
        return -1;
    }
    const qint64 size = st.st_size;
    ChunkReader reader(fd, size);
    const QByteArray expected = fileHeader(kSegmentMagic);
    // Only min(size, 12) bytes are read, so a short file can still be matched against the start of
    // the header.
    const char *header = reader.at(0, std::min(size, kFileHeader));
    if (size < kFileHeader || std::memcmp(header, expected.constData(), size_t(kFileHeader)) != 0) {
        // A segment whose making was cut short holds at most a piece of its header.
        if (size < kFileHeader && (size == 0 || std::memcmp(header, expected.constData(), size_t(size)) == 0)) {
            ::unlink(QFile::encodeName(path).constData());
            m_folderChanged = true;
            if (size > 0)
                warnings << QStringLiteral("%1: removed, its making was cut short").arg(name);
            return 0;
        }
        // Any other file is renamed aside, not deleted, and its records are not used.
        const QString aside = path + QStringLiteral(".damaged");
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
            fail(QStringLiteral("cannot set aside %1").arg(native(path)), errno);
            return -1;
        }
        m_folderChanged = true;
        warnings << QStringLiteral("%1: not a queue segment, set aside as %2").arg(name, QFileInfo(aside).fileName());
        return 0;
    }
    qint64 offset = kFileHeader;
    quint64 last = after;
    qint64 count = 0;
    while (offset < size) {
        const char *head = reader.at(offset, kRecordHead);
        if (!head)
            break;
        const quint32 length = qFromLittleEndian<quint32>(head);
        const quint64 sequence = qFromLittleEndian<quint64>(head + 4);
        // The length is checked against the file before the record is read.
        if (length > kMaxQueuedPayload || sequence <= last)
            break;
        const char *whole = reader.at(offset, kRecordOverhead + length);
        // The check sits right after the payload and covers head plus payload.
        if (!whole || qFromLittleEndian<quint32>(whole + kRecordHead + length) != checksum(whole, kRecordHead + length))
            break;
        if (count == 0)
            segment.first = sequence;
        record(sequence, offset, length, count);
        last = sequence;
        ++count;
        offset += kRecordOverhead + length;
    }
    if (offset < size) {
        if (::ftruncate(fd, off_t(offset)) != 0) {
            fail(QStringLiteral("cannot repair %1").arg(native(path)), errno);
            return -1;
        }
        // For example, a 1000-byte file whose good records end at 900 loses 100 bytes, reported
        // after the last good sequence.
        warnings << (count > 0 ? QStringLiteral("%1: cut %2 bytes after sequence %3 (a torn or damaged record)")
                                     .arg(name)
                                     .arg(size - offset)
                                     .arg(last)
                               : QStringLiteral("%1: cut %2 bytes, its first record torn or damaged")
                                     .arg(name)
                                     .arg(size - offset));
    }
    // A file with no good record is removed entirely.
    if (count == 0) {
        ::unlink(QFile::encodeName(path).constData());
        m_folderChanged = true;
        return 0;
    }
    segment.last = last;
    segment.count = count;
    // The size is where the last good record ends, so appends continue there.
    segment.size = offset;
    return 1;
}

bool PublishQueue::readAckLog(quint64 &floor, QStringList &warnings)
{
    const QString path = QDir(m_folder).filePath(kAckLogName);
    // Opened for appending, because appendAck() adds records at the end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
        fail(QStringLiteral("cannot open %1").arg(native(path)), errno);
        return false;
    }
    // No log yet: a fresh one is written from the current state, which at open() holds only the
    // header.
    if (fd < 0)
        return writeAckLog();
    auto file = std::make_unique<File>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(QStringLiteral("cannot read %1").arg(native(path)), errno != 0 ? errno : EINVAL);
        return false;
    }
    const qint64 size = st.st_size;
    ChunkReader reader(fd, size);
    const QByteArray expected = fileHeader(kAckMagic);
    const char *header = reader.at(0, kFileHeader);
    // A file with a wrong header is replaced by a log built from the current state, and its
    // contents are not used.
    if (!header || std::memcmp(header, expected.constData(), size_t(kFileHeader)) != 0) {
        if (size > 0)
            warnings << QStringLiteral("%1: not an acknowledgement log, written anew").arg(kAckLogName);
        file.reset();
        return writeAckLog();
    }
    qint64 offset = kFileHeader;
    for (; offset < size; offset += kAckRecord) {
        const char *r = reader.at(offset, kAckRecord);
        if (!r || qFromLittleEndian<quint32>(r + 16) != checksum(r, 16))
            break;
        const quint64 first = qFromLittleEndian<quint64>(r);
        const quint64 last = qFromLittleEndian<quint64>(r + 8);
        // Floor records may come in any order; the largest wins.
        if (first == 0) {
            floor = std::max(floor, last);
            continue;
        }
        // A range whose first exceeds its last is taken as damage, and the log is cut there.
        if (first > last)
            break;
        // A range read back is taken a sequence at a time only while it stays small.
        for (quint64 s = first; s <= last && s - first < quint64(kMaxAcksAhead); ++s)
            addAckAhead(s);
    }
    if (offset < size) {
        if (::ftruncate(fd, off_t(offset)) != 0) {
            fail(QStringLiteral("cannot repair %1").arg(native(path)), errno);
            return false;
        }
        warnings << QStringLiteral("%1: cut %2 bytes (a torn or damaged record)").arg(kAckLogName).arg(size - offset);
    }
    m_ackLog = std::move(file);
    // The log's end and the size at which it is next compacted.
    m_ackLogSize = offset;
    m_ackLogRewriteAt = offset + kAckLogRewriteBytes;
    return true;
}

bool PublishQueue::writeAckLog()
{
    const QString path = QDir(m_folder).filePath(kAckLogName);
    const QString fresh = path + QStringLiteral(".new");
    QByteArray bytes = fileHeader(kAckMagic);
    // Same record layout as appendAck().
    const auto add = [&bytes](quint64 first, quint64 last) {
        char r[kAckRecord];
        qToLittleEndian<quint64>(first, r);
        qToLittleEndian<quint64>(last, r + 8);
        qToLittleEndian<quint32>(checksum(r, 16), r + 16);
        bytes.append(r, kAckRecord);
    };
    // A through of 0 means nothing is acknowledged, so no floor record is written.
    if (m_through > 0)
        add(0, m_through);
    for (const auto &[first, last] : m_acksAhead)
        add(first, last);
    const QByteArray freshName = QFile::encodeName(fresh);
    // The new log is written to ".new", flushed, then renamed over the old one, so the log is
    // replaced whole or not at all. On failure ".new" is removed and the old log stays.
    const int fd = ::open(freshName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail(QStringLiteral("cannot create %1").arg(native(fresh)), errno);
        return false;
    }
    File file(fd);
    int why = writeAll(fd, bytes.constData(), bytes.size());
    if (why == 0 && ::fdatasync(fd) != 0)
        why = errno;
    if (why == 0 && ::rename(freshName.constData(), QFile::encodeName(path).constData()) != 0)
        why = errno;
    if (why != 0) {
        ::unlink(freshName.constData());
        fail(QStringLiteral("cannot write %1").arg(native(fresh)), why);
        return false;
    }
    // Reopened for appending. The old descriptor closes when m_ackLog is replaced.
    const int log = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (log < 0) {
        fail(QStringLiteral("cannot open %1").arg(native(path)), errno);
        return false;
    }
    m_ackLog = std::make_unique<File>(log);
    m_ackLogSize = bytes.size();
    // The log is compacted again once it has grown kAckLogRewriteBytes past this size.
    m_ackLogRewriteAt = m_ackLogSize + kAckLogRewriteBytes;
    // The rename changed the folder's entries, so sync() will fsync the folder.
    m_folderChanged = true;
    return true;
}

void PublishQueue::appendAck(quint64 first, quint64 last)
{
    // Without a log, as when open() failed before reading it, nothing is recorded.
    if (!m_ackLog)
        return;
    char r[kAckRecord];
    qToLittleEndian<quint64>(first, r);
    qToLittleEndian<quint64>(last, r + 8);
    qToLittleEndian<quint32>(checksum(r, 16), r + 16);
    if (const int why = writeAll(m_ackLog->fd, r, kAckRecord)) {
        // No piece of a record is left for the next one to follow: the log stays readable,
        // and the acknowledgement lost means at worst a message sent once more.
        cutTo(m_ackLog->fd, m_ackLogSize);
        fail(QStringLiteral("cannot write %1").arg(native(QDir(m_folder).filePath(kAckLogName))), why);
        return;
    }
    m_ackLogSize += kAckRecord;
    if (m_ackLogSize >= m_ackLogRewriteAt && !writeAckLog())
        m_ackLogRewriteAt = m_ackLogSize + kAckLogRewriteBytes; // tried again later
}

void PublishQueue::reset()
{
    // All state goes back to an empty queue. open() calls this before anything else.
    m_bound = 0;
    m_segments.clear();
    m_ackLogSize = 0;
    m_ackLogRewriteAt = kAckLogRewriteBytes;
    m_folderChanged = false;
    m_head = {};
    m_headValid = false;
    m_cursor = {};
    m_cursorAfter = 0;
    m_cursorValid = false;
    m_acksAhead.clear();
    m_acksAheadCount = 0;
    m_through = 0;
    m_lastSequence = 0;
    m_records = 0;
    m_dropped = {};
    m_error.clear();
    m_warning.clear();
}

void PublishQueue::closeFiles()
{
    // Descriptors close first. The lock is released last, so another process can take the folder
    // only after.
    m_tail.reset();
    for (auto &r : m_readers)
        r = {};
    m_ackLog.reset();
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_open = false;
}

void PublishQueue::close()
{
    // sync() runs only when open, so a failed open() is not flushed.
    if (m_open)
        sync();
    closeFiles();
}

bool PublishQueue::sync()
{
    if (!m_open)
        return false;
    bool ok = true;
    // Either flush may fail; both are tried, and the later failure's reason is the one kept.
    if (m_tail && ::fdatasync(m_tail->fd) != 0) {
        fail(QStringLiteral("cannot keep %1").arg(native(segmentPath(m_segments.back().first))), errno);
        ok = false;
    }
    if (m_ackLog && ::fdatasync(m_ackLog->fd) != 0) {
        fail(QStringLiteral("cannot keep %1").arg(native(QDir(m_folder).filePath(kAckLogName))), errno);
        ok = false;
    }
    if (m_folderChanged) {
        // Segments made and removed are kept by the folder's own entry.
        const int dir = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            // The flag stays set when fsync fails, so the next sync() tries again.
            if (::fsync(dir) == 0)
                m_folderChanged = false;
            ::close(dir);
        }
    }
    return ok;
}

bool PublishQueue::push(quint64 sequence, const QByteArray &payload)
{
    if (!m_open) {
        m_error = QStringLiteral("the queue is not open");
        return false;
    }
    // Sequences must rise but may skip: after 41, pushing 41 is refused and 43 is accepted.
    if (sequence <= m_lastSequence) {
        m_error = QStringLiteral("message %1 is not above the last one queued (%2)").arg(sequence).arg(m_lastSequence);
        return false;
    }
    if (payload.size() > kMaxQueuedPayload) {
        m_error = QStringLiteral("message %1 holds %2 bytes, more than the %3 a queued message may")
                      .arg(sequence)
                      .arg(payload.size())
                      .arg(kMaxQueuedPayload);
        return false;
    }
    // The record is built in m_buffer, which is reused across pushes.
    const qint64 size = kRecordOverhead + payload.size();
    m_buffer.resize(size);
    char *r = m_buffer.data();
    qToLittleEndian<quint32>(quint32(payload.size()), r);
    qToLittleEndian<quint64>(sequence, r + 4);
    std::memcpy(r + kRecordHead, payload.constData(), size_t(payload.size()));
    qToLittleEndian<quint32>(checksum(r, kRecordHead + payload.size()), r + kRecordHead + payload.size());

    qint64 offset = 0;
    // A new segment starts when there is none or when the record would take the tail past
    // kQueueSegmentBytes. It is named after this sequence, its first record.
    if (!m_tail || m_segments.back().size + size > kQueueSegmentBytes) {
        // A new segment, its header and first record in one write.
        const QString path = segmentPath(sequence);
        const QByteArray name = QFile::encodeName(path);
        // O_TRUNC overwrites any leftover file of the same name.
        const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            fail(QStringLiteral("cannot create %1").arg(native(path)), errno);
            return false;
        }
        auto file = std::make_unique<File>(fd);
        const QByteArray bytes = fileHeader(kSegmentMagic) + m_buffer;
        if (const int why = writeAll(fd, bytes.constData(), bytes.size())) {
            // The descriptor is closed before the half-written file is removed.
            file.reset();
            ::unlink(name.constData());
            fail(QStringLiteral("cannot write %1").arg(native(path)), why);
            return false;
        }
        // The full segment is on the disk before its handle goes.
        if (m_tail)
            ::fdatasync(m_tail->fd);
        m_tail = std::move(file);
        m_segments.push_back({sequence, sequence, 0, kFileHeader});
        m_folderChanged = true;
        offset = kFileHeader;
    } else {
        Segment &tail = m_segments.back();
        if (const int why = writeAll(m_tail->fd, m_buffer.constData(), size)) {
            // Nothing of the refused record stays for the next one to follow.
            cutTo(m_tail->fd, tail.size);
            fail(QStringLiteral("cannot write %1").arg(native(segmentPath(tail.first))), why);
            return false;
        }
        // The record starts where the tail ended.
        offset = tail.size;
    }
    Segment &tail = m_segments.back();
    tail.last = sequence;
    tail.size = offset + size;
    ++tail.count;
    m_lastSequence = sequence;
    ++m_records;
    // The first unacknowledged record becomes the head. The previous parked head's segments before
    // it are deleted.
    if (!m_headValid) {
        m_head = {m_segments.size() - 1, offset, sequence, quint32(payload.size()), tail.count - 1};
        m_headValid = true;
        m_through = sequence - 1;
        forgetSegmentsBeforeHead();
    }
    // Over the bound, the oldest unacknowledged messages are dropped, then a single floor record
    // is logged for them. Bound 3 with 4 pending drops one.
    if (pending() > m_bound) {
        while (pending() > m_bound)
            dropOldest(false);
        appendAck(0, m_through);
    }
    return true;
}

bool PublishQueue::readHeader(Position &p, int slot)
{
    // Slot 0 serves the head and slot 1 serves next(), so each keeps its own descriptor cached.
    File *f = reader(p.segment, slot);
    char h[kRecordHead];
    if (!f || !readAt(f->fd, h, kRecordHead, p.offset)) {
        fail(QStringLiteral("cannot read %1 at byte %2").arg(native(segmentPath(m_segments[p.segment].first))).arg(p.offset),
             f ? EIO : 0);
        return false;
    }
    p.length = qFromLittleEndian<quint32>(h);
    p.sequence = qFromLittleEndian<quint64>(h + 4);
    // The header is checked against the segment's size as known, so a file changed since it was
    // scanned is caught here.
    if (p.length > kMaxQueuedPayload || p.offset + kRecordOverhead + p.length > m_segments[p.segment].size) {
        fail(QStringLiteral("%1 was changed at byte %2").arg(native(segmentPath(m_segments[p.segment].first))).arg(p.offset), 0);
        return false;
    }
    return true;
}

PublishQueue::File *PublishQueue::reader(std::size_t segment, int slot)
{
    // The tail is read through its own append descriptor. Other segments go through the slot's
    // cached read-only descriptor, reopened when the slot holds another segment.
    if (segment + 1 == m_segments.size())
        return m_tail.get();
    Reader &r = m_readers[slot];
    if (r.file && r.first == m_segments[segment].first)
        return r.file.get();
    r = {};
    const int fd = ::open(QFile::encodeName(segmentPath(m_segments[segment].first)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    r.file = std::make_unique<File>(fd);
    r.first = m_segments[segment].first;
    return r.file.get();
}

bool PublishQueue::stepHead()
{
    for (;;) {
        const Segment &segment = m_segments[m_head.segment];
        // Steps past the current record. At a segment's end it moves to the next segment. At the
        // end of the last one it stops there with length 0 and returns false.
        m_head.offset += kRecordOverhead + m_head.length;
        ++m_head.index;
        if (m_head.offset >= segment.size) {
            if (m_head.segment + 1 >= m_segments.size()) {
                m_head.length = 0;
                m_head.offset = segment.size;
                return false;
            }
            m_head = {m_head.segment + 1, kFileHeader, 0, 0, 0};
        }
        if (readHeader(m_head, 0))
            return true;
        // Changed under the queue since it was opened: the rest of that segment is lost.
        m_records -= m_segments[m_head.segment].count - m_head.index;
        m_head.offset = m_segments[m_head.segment].size;
        m_head.length = 0;
    }
}

void PublishQueue::advanceHead()
{
    for (;;) {
        // No record remains. Everything through the last sequence is acknowledged, and the counts
        // are reset to zero.
        if (!stepHead()) {
            m_headValid = false;
            m_acksAhead.clear(); // none of them was a message the queue holds
            m_acksAheadCount = 0;
            m_records = 0;
            m_through = m_lastSequence;
            break;
        }
        // Acks ahead below the new head no longer matter.
        removeAcksThrough(m_head.sequence - 1);
        // A record acknowledged ahead is removed along with its ack and uncounted. The head then
        // moves on again.
        if (m_acksAheadCount > 0 && ackedAhead(m_head.sequence)) {
            removeAcksThrough(m_head.sequence);
            --m_records;
            continue;
        }
        m_through = m_head.sequence - 1;
        break;
    }
    forgetSegmentsBeforeHead();
}

void PublishQueue::forgetSegmentsBeforeHead()
{
    while (m_head.segment > 0) {
        ::unlink(QFile::encodeName(segmentPath(m_segments.front().first)).constData());
        for (auto &r : m_readers)
            if (r.file && r.first == m_segments.front().first)
                r = {};
        m_segments.pop_front();
        --m_head.segment;
        if (m_cursorValid && m_cursor.segment == 0)
            m_cursorValid = false;
        else if (m_cursorValid)
            --m_cursor.segment;
        m_folderChanged = true;
    }
}

void PublishQueue::dropOldest(bool logged)
{
    if (!m_headValid)
        return;
    // Consecutive drops gather into one range that takeDropped() hands out. `logged` false lets
    // the caller write one floor record after several drops.
    if (m_dropped.count == 0)
        m_dropped.first = m_head.sequence;
    m_dropped.last = m_head.sequence;
    ++m_dropped.count;
    --m_records;
    advanceHead();
    if (logged)
        appendAck(0, m_through);
}

bool PublishQueue::ackedAhead(quint64 sequence) const
{
    auto it = m_acksAhead.upper_bound(sequence);
    return it != m_acksAhead.begin() && std::prev(it)->second >= sequence;
}

void PublishQueue::addAckAhead(quint64 sequence)
{
    // Adds a sequence to the ranges, merging with neighbours. With {3:4} and {6:8}, adding 5
    // extends 3..4 to 3..5, then joins 6..8 into 3..8. With {3:4} alone, adding 2 replaces it by
    // 2..4.
    if (ackedAhead(sequence))
        return;
    // find(sequence + 1) matches only a range starting right after, which is the adjacent case.
    auto next = m_acksAhead.find(sequence + 1);
    auto it = m_acksAhead.upper_bound(sequence);
    if (it != m_acksAhead.begin() && std::prev(it)->second + 1 == sequence) {
        auto before = std::prev(it);
        before->second = sequence;
        if (next != m_acksAhead.end()) {
            before->second = next->second;
            m_acksAhead.erase(next);
        }
    } else if (next != m_acksAhead.end()) {
        const quint64 last = next->second;
        m_acksAhead.erase(next);
        m_acksAhead.emplace(sequence, last);
    } else {
        m_acksAhead.emplace(sequence, sequence);
    }
    ++m_acksAheadCount;
    // Bounded whatever the broker does: the newest are forgotten and go out once more.
    if (m_acksAhead.size() > std::size_t(kMaxAcksAhead)) {
        // The forgotten sequences count as unacknowledged again, and the cursor may already be
        // past them, so next() must search afresh.
        m_cursorValid = false;
        auto last = std::prev(m_acksAhead.end());
        m_acksAheadCount -= qint64(last->second - last->first + 1);
        m_acksAhead.erase(last);
    }
}

void PublishQueue::removeAcksThrough(quint64 sequence)
{
    // Drops acks at or below `sequence`, splitting a range that crosses it. {3:8} through 5
    // uncounts 3 and leaves {6:8}.
    while (!m_acksAhead.empty() && m_acksAhead.begin()->first <= sequence) {
        auto first = m_acksAhead.begin();
        const quint64 last = first->second;
        if (last <= sequence) {
            m_acksAheadCount -= qint64(last - first->first + 1);
            m_acksAhead.erase(first);
            continue;
        }
        m_acksAheadCount -= qint64(sequence - first->first + 1);
        m_acksAhead.erase(first);
        m_acksAhead.emplace(sequence + 1, last);
        break;
    }
}

void PublishQueue::acknowledge(quint64 sequence)
{
    // Ignored when closed, empty, already acknowledged, or above anything queued.
    if (!m_open || !m_headValid || sequence <= m_through || sequence > m_lastSequence)
        return;
    // The head's acknowledgement moves the floor and is logged as a floor record. Any other
    // sequence is logged as a one-sequence range ahead.
    if (sequence == m_head.sequence) {
        --m_records;
        advanceHead();
        appendAck(0, m_through);
        return;
    }
    if (ackedAhead(sequence))
        return;
    addAckAhead(sequence);
    appendAck(sequence, sequence);
}

bool PublishQueue::next(quint64 after, QueuedMessage &out)
{
    if (!m_open || !m_headValid)
        return false;
    // Nothing at or below through is handed out, whatever `after` says.
    const quint64 from = std::max(after, m_through);
    if (from >= m_lastSequence)
        return false;
    // Where to look from: a record whose header is read, or (sequence 0) where one starts.
    Position p;
    // The cursor is reused when it stopped at or before `from`. Successive calls then continue
    // where the last ended, without rereading headers.
    if (m_cursorValid && m_cursorAfter <= from) {
        p = m_cursor;
    } else if (from < m_head.sequence) {
        p = m_head;
    } else {
        // Segments hold rising sequences, so a binary search finds the first one whose last record
        // lies beyond `from`.
        const auto it = std::partition_point(m_segments.begin() + std::ptrdiff_t(m_head.segment), m_segments.end(),
                                             [from](const Segment &s) { return s.last <= from; });
        const std::size_t at = std::size_t(it - m_segments.begin());
        // A sequence of 0 in a Position means the record at that offset has not had its header
        // read.
        p = at == m_head.segment ? m_head : Position{at, kFileHeader, 0, 0, 0};
    }
    for (;; p = {p.segment, p.offset + kRecordOverhead + p.length, 0, 0, p.index + 1}) {
        if (p.sequence == 0) {
            if (p.offset >= m_segments[p.segment].size) {
                if (p.segment + 1 >= m_segments.size()) {
                    // At the end of all segments the spot is remembered, so a repeated call with
                    // the same `from` answers at once.
                    m_cursor = p;
                    m_cursorAfter = from;
                    m_cursorValid = true;
                    return false;
                }
                p = {p.segment + 1, kFileHeader, 0, 0, 0};
            }
            if (!readHeader(p, 1))
                return false;
        }
        if (p.sequence <= from || (m_acksAheadCount > 0 && ackedAhead(p.sequence)))
            continue;
        // The payload and its check straight into the caller's bytes.
        File *f = reader(p.segment, 1);
        out.payload.resize(qsizetype(p.length) + 4);
        if (!f || !readAt(f->fd, out.payload.data(), p.length + 4, p.offset + kRecordHead)) {
            fail(QStringLiteral("cannot read %1 at byte %2").arg(native(segmentPath(m_segments[p.segment].first))).arg(p.offset),
                 EIO);
            return false;
        }
        char h[kRecordHead];
        qToLittleEndian<quint32>(p.length, h);
        qToLittleEndian<quint64>(p.sequence, h + 4);
        // The head is rebuilt from the known length and sequence, and the CRC is continued over
        // the payload. This equals the CRC over the stored record bytes.
        uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(h), kRecordHead);
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(out.payload.constData()), p.length);
        if (qFromLittleEndian<quint32>(out.payload.constData() + p.length) != quint32(crc)) {
            fail(QStringLiteral("%1 was changed at byte %2").arg(native(segmentPath(m_segments[p.segment].first))).arg(p.offset), 0);
            return false;
        }
        // The 4 check bytes read after the payload are cut off.
        out.payload.truncate(p.length);
        out.sequence = p.sequence;
        // The cursor is left just past the returned record.
        m_cursor = {p.segment, p.offset + kRecordOverhead + p.length, 0, 0, p.index + 1};
        m_cursorAfter = p.sequence;
        m_cursorValid = true;
        return true;
    }
}

quint64 PublishQueue::acknowledgedThrough() const { return m_through; }
quint64 PublishQueue::lastSequence() const { return m_lastSequence; }
// Records counted from the head on, minus those acknowledged ahead of it.
qint64 PublishQueue::pending() const { return m_records - m_acksAheadCount; }
qint64 PublishQueue::bound() const { return m_bound; }
QString PublishQueue::error() const { return m_error; }
QString PublishQueue::warning() const { return m_warning; }

PublishQueue::Dropped PublishQueue::takeDropped()
{
    const Dropped d = m_dropped;
    // The range is cleared once taken, so each drop is reported once.
    m_dropped = {};
    return d;
}

} // namespace qx
