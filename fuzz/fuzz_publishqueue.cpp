// SPDX-License-Identifier: GPL-3.0-or-later
// A publish queue's folder as the next start finds it: the input is the log of
// acknowledgements and two segments (u16 length of the log, u16 length of the first
// segment, then the bytes), taken as they are and with the checks of their records made
// right, so the fuzzer reaches past them. What open() keeps must hand out rising numbers
// above what was acknowledged, as many as pending() says, and open the same way again
// with nothing more to repair.
#include "publish/PublishQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <zlib.h>

using namespace qx;

namespace {

constexpr qsizetype kHeader = 12; // magic, version

quint32 crc32(const char *data, qint64 size) { return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), size_t(size))); }

QByteArray sealedSegment(QByteArray bytes)
{
    for (qsizetype at = kHeader; at + 16 <= bytes.size();) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        if (length > quint32(bytes.size() - at - 16))
            break;
        qToLittleEndian<quint32>(crc32(bytes.constData() + at, 12 + length), bytes.data() + at + 12 + length);
        at += 16 + length;
    }
    return bytes;
}

QByteArray sealedLog(QByteArray bytes)
{
    for (qsizetype at = kHeader; at + 20 <= bytes.size(); at += 20)
        qToLittleEndian<quint32>(crc32(bytes.constData() + at, 16), bytes.data() + at + 16);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

// In memory where the system has it: the queue asks the disk to keep what it writes.
QString scratch()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/fuzz-publishqueue-XXXXXX")
                                                               : QDir::tempPath() + QStringLiteral("/fuzz-publishqueue-XXXXXX");
}

void check(const QByteArray &log, const QByteArray &first, const QByteArray &second)
{
    QTemporaryDir dir(scratch());
    writeFile(dir.filePath("acknowledged.qxa"), log);
    writeFile(dir.filePath("segment-00000000000000000001.qxq"), first);
    writeFile(dir.filePath("segment-00000000000000000002.qxq"), second);
    PublishQueue queue;
    if (!queue.open(dir.path(), 1000)) {
        if (queue.error().isEmpty())
            std::abort();
        return;
    }
    qint64 count = 0;
    QueuedMessage m;
    for (quint64 after = 0; queue.next(after, m); after = m.sequence, ++count)
        if (m.sequence <= after || m.sequence <= queue.acknowledgedThrough() || m.sequence > queue.lastSequence() ||
            m.payload.size() > kMaxQueuedPayload)
            std::abort();
    if (count != queue.pending() || count > queue.bound())
        std::abort();
    const quint64 last = queue.lastSequence();
    queue.close();
    if (!queue.open(dir.path(), 1000) || !queue.warning().isEmpty() || queue.pending() != count ||
        queue.lastSequence() != last)
        std::abort();
    // The numbering goes on (unless the file took it to the very end).
    if (last < std::numeric_limits<quint64>::max() &&
        (!queue.push(last + 1, "next") || !queue.next(last, m) || m.sequence != last + 1))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype logSize = std::min<qsizetype>(qFromLittleEndian<quint16>(input.constData()), input.size() - 4);
    const qsizetype firstSize =
        std::min<qsizetype>(qFromLittleEndian<quint16>(input.constData() + 2), input.size() - 4 - logSize);
    const QByteArray log = input.mid(4, logSize);
    const QByteArray first = input.mid(4 + logSize, firstSize);
    const QByteArray second = input.mid(4 + logSize + firstSize);
    check(log, first, second);
    check(sealedLog(log), sealedSegment(first), sealedSegment(second));
    return 0;
}
