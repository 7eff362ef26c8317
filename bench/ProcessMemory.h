// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmarks' memory figures, from what the kernel says of this process.
#include <QByteArray>
#include <QFile>
#include <QIODevice>

namespace qx {

// A field of /proc/self/status in MiB ("VmRSS:" resident, "VmHWM:" peak resident); 0 when
// it cannot be read.
inline double statusMiB(const char *field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The peak starts again from what is resident now.
inline void resetPeak()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace qx
