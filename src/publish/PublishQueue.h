// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The samples of one meter waiting for the broker: kept on disk as they are pushed, handed
// out in order, forgotten once the broker has them. A killed program loses nothing that was
// pushed; power loss keeps what the last sync() kept.
//
// The folder (one per meter) holds:
//   segment-<first sequence, 20 digits>.qxq   the messages, in order of sequence:
//       header   "QX736PBQ", u32 version
//       records  u32 payload length (<= kMaxQueuedPayload), u64 sequence, the payload,
//                u32 CRC-32 of the length, sequence and payload
//     A segment takes records until it holds kQueueSegmentBytes; the next goes to a new one.
//   acknowledged.qxa   what the broker has:
//       header   "QX736ACK", u32 version
//       records  u64 first, u64 last, u32 CRC-32 of the 16 bytes before it: first 0 says
//                "everything up to last is done" (acknowledged or dropped); otherwise the
//                sequences first to last were acknowledged ahead of an older one (the
//                queue writes them one at a time)
//     rewritten whole (to a new file put in place) once it passes kAckLogRewriteBytes.
//   queue.lock   held while a program has the queue open.
// Numbers are little-endian. A record whose length, check or sequence is wrong ends its
// file there: a torn last write is cut off at open, never read as data, and said in
// warning(). A file in a segment's name that is not one is set aside as NAME.damaged.
//
// The bound: pending() never exceeds it. A push that finds the queue full drops the oldest
// pending message, one for each message pushed, and takeDropped() gives the first and last
// sequence and the count dropped since it was last asked. open() with a bound smaller than
// what is pending drops the oldest the same way (takeDropped() tells it after the open).
// On disk: the pending messages, plus the acknowledged part of the segment the oldest
// pending one is in (less than kQueueSegmentBytes); a segment goes as soon as the oldest
// pending message is past it. When everything is acknowledged, the newest segment stays as
// the record of lastSequence().
//
// Memory: about 40 bytes per segment (a week of 200-byte samples at 0.2 s fills some 620),
// and at most kMaxAcksAhead ranges of acknowledgements ahead of the oldest pending message;
// past that the newest of them are forgotten and those messages go out once more (a
// duplicate, which the receiving side recognises by its number).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class QLockFile;

namespace qx {

inline constexpr qint64 kMaxQueuedPayload = 64 * 1024;
inline constexpr qint64 kQueueSegmentBytes = 1024 * 1024;
inline constexpr qint64 kAckLogRewriteBytes = 64 * 1024;
inline constexpr int kMaxAcksAhead = 1024;

struct QueuedMessage {
    quint64 sequence = 0; // the sample number, strictly rising in a queue
    QByteArray payload;   // the bytes to publish (the publisher's JSON)
};

class PublishQueue {
public:
    // What the bound cost: the oldest messages dropped to make room, first and last number.
    struct Dropped {
        quint64 first = 0, last = 0;
        qint64 count = 0;
    };
    // How often the caller asks the disk to keep what was written (sync()).
    static constexpr qint64 kSyncEveryMs = 5000;

    PublishQueue();
    ~PublishQueue();
    PublishQueue(const PublishQueue &) = delete;
    PublishQueue &operator=(const PublishQueue &) = delete;

    // Opens (creating it and its parents) the queue kept in `folder`; `bound` is the most
    // messages it holds (>= 1). What a crash left (a torn last record, a corrupt record) is
    // cut off and said in warning(); false with error() when the folder cannot be used
    // (it cannot be made or written, or another program has the queue open).
    bool open(const QString &folder, qint64 bound);
    void close(); // syncs
    bool isOpen() const { return m_open; }
    // Appends a message; its sequence must be above lastSequence(). Past the bound the
    // oldest pending messages are dropped first (takeDropped() tells which). False with
    // error() when the disk refused it (the message is then not queued; the queue stays
    // usable).
    bool push(quint64 sequence, const QByteArray &payload);
    // The first pending message whose sequence is > `after` (read from disk; nothing is
    // held in memory per message); false when there is none.
    bool next(quint64 after, QueuedMessage &out);
    // The broker has this message (PUBACK): a sequence next() gave. Acks may come in any
    // order; everything up to the highest contiguous acknowledged sequence stops being
    // pending and its space is reclaimed.
    void acknowledge(quint64 sequence);
    quint64 acknowledgedThrough() const; // every message up to it was acknowledged (or dropped)
    quint64 lastSequence() const;        // the highest ever pushed, kept across restarts (0 when new)
    qint64 pending() const;              // pushed, not yet acknowledged
    qint64 bound() const;
    Dropped takeDropped(); // and resets it
    QString error() const;
    QString warning() const; // what open() had to repair, empty when nothing
    // Asks the disk to keep what was written (the caller does it every kSyncEveryMs).
    bool sync();

private:
    struct Segment {
        quint64 first = 0; // the first sequence, also in the file's name
        quint64 last = 0;
        qint64 count = 0; // records
        qint64 size = 0;  // bytes, header included
    };
    // A record in a segment: where it is and what its header says.
    struct Position {
        std::size_t segment = 0; // index in m_segments
        qint64 offset = 0;
        quint64 sequence = 0;
        quint32 length = 0;
        qint64 index = 0; // the record's number within its segment
    };
    class File;
    struct Reader {
        std::unique_ptr<File> file;
        quint64 first = 0; // the segment it reads
    };

    void reset();
    void closeFiles();
    QString segmentPath(quint64 first) const;
    // Checks a segment's records (their sequences above `after`), cuts off what a crash
    // left and hands each record to `record`; 1 when kept, 0 when it went, -1 on failure.
    int scanSegment(const QString &path, Segment &segment, quint64 after,
                    const std::function<void(quint64, qint64, quint32, qint64)> &record, QStringList &warnings);
    bool readAckLog(quint64 &floor, QStringList &warnings);
    bool writeAckLog();
    void appendAck(quint64 first, quint64 last);
    // Reads the header of the record at p.offset through reader `slot` (0 the head's, 1 next()'s).
    bool readHeader(Position &p, int slot);
    File *reader(std::size_t segment, int slot);
    bool stepHead();
    void advanceHead();
    void dropOldest(bool logged);
    void forgetSegmentsBeforeHead();
    bool ackedAhead(quint64 sequence) const;
    void addAckAhead(quint64 sequence);
    void removeAcksThrough(quint64 sequence);
    void fail(const QString &what, int errnoValue);

    QString m_folder;
    qint64 m_bound = 0;
    bool m_open = false;
    std::unique_ptr<QLockFile> m_lock;
    std::deque<Segment> m_segments;
    std::unique_ptr<File> m_tail;   // the newest segment, appended to
    Reader m_readers[2]; // older segments, read by the head and by next()
    std::unique_ptr<File> m_ackLog;
    qint64 m_ackLogSize = 0;
    qint64 m_ackLogRewriteAt = kAckLogRewriteBytes;
    bool m_folderChanged = false; // a segment made or removed since the last sync

    // The oldest pending message; at the end of the tail segment when nothing is pending.
    Position m_head;
    bool m_headValid = false;
    // Where next() goes on from: the record after the one it gave last.
    Position m_cursor;
    quint64 m_cursorAfter = 0;
    bool m_cursorValid = false;

    std::map<quint64, quint64> m_acksAhead; // acknowledged ahead of the head: first -> last
    qint64 m_acksAheadCount = 0;
    quint64 m_through = 0;
    quint64 m_lastSequence = 0;
    qint64 m_records = 0; // records from the head to the end
    Dropped m_dropped;
    QString m_error;
    QString m_warning;
    QByteArray m_buffer; // a record being written or read
};

} // namespace qx
