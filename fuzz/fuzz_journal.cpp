// SPDX-License-Identifier: GPL-3.0-or-later
// A recording's journal as the next start reads it back: the bytes as they are, and with
// the header's and the records' checks made right, so the fuzzer reaches past them. What
// is read never holds more samples than the header planned, nor more than the file holds.
#include "graph/RecordingJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

using namespace qx;

namespace {

constexpr qsizetype kFixedHeader = 8 + 4 + 8 + 4 + 4 + 8 + 4; // magic … chart state length

const QString &filePath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath("fuzz.journal");
    return path;
}

void putCrc(QByteArray &bytes, qsizetype at, quint32 crc) { qToLittleEndian<quint32>(crc, bytes.data() + at); }

quint32 crc32(const char *data, qint64 size) { return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), size_t(size))); }

// The checks the writer would have put there.
QByteArray sealed(QByteArray bytes)
{
    if (bytes.size() < kFixedHeader + 4)
        return bytes;
    const quint32 stateSize = qFromLittleEndian<quint32>(bytes.constData() + kFixedHeader - 4);
    const qint64 headerEnd = kFixedHeader + qint64(stateSize);
    if (headerEnd + 4 > bytes.size())
        return bytes;
    putCrc(bytes, headerEnd, crc32(bytes.constData(), headerEnd));
    for (qint64 at = headerEnd + 4; at + kJournalRecordSize <= bytes.size(); at += kJournalRecordSize)
        putCrc(bytes, at + kJournalRecordSize - 4, crc32(bytes.constData() + at, kJournalRecordSize - 4));
    return bytes;
}

void check(const QByteArray &file)
{
    {
        QFile f(filePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            std::abort();
    }
    JournalContent content;
    QString error;
    const JournalRead read = readJournal(filePath(), content, &error);
    if (read != JournalRead::Ok) {
        if (error.isEmpty() || !content.samples.empty())
            std::abort();
        return;
    }
    const qint64 room = (file.size() - kFixedHeader - content.header.chartState.size() - 4) / kJournalRecordSize;
    if (qint64(content.samples.size()) > std::min<qint64>(room, content.header.plannedCount))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    check(input);
    check(sealed(input));
    return 0;
}
