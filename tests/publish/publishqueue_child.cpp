// SPDX-License-Identifier: GPL-3.0-or-later
// A program that works a publish queue for a test to watch from outside: killed outright
// while pushing, or on a small file system of its own that fills up.
// Usage: publishqueue_child push FOLDER   pushes and acknowledges 100 behind until killed,
//                                          printing each number once it is queued
//        publishqueue_child full FOLDER   pushes 60 000-byte messages until the disk is full,
//                                          then says what the queue did
#include "publish/PublishQueue.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

using namespace qx;

namespace {

QByteArray payload(quint64 n, int size)
{
    QByteArray p = "sample " + QByteArray::number(n) + " ";
    p.append(QByteArray(std::max<qsizetype>(0, size - p.size()), 'x'));
    return p;
}

int pushUntilKilled(PublishQueue &queue)
{
    for (quint64 n = queue.lastSequence() + 1;; ++n) {
        if (!queue.push(n, payload(n, 200)))
            return 1;
        if (n > 100)
            queue.acknowledge(n - 100);
        std::printf("%llu\n", static_cast<unsigned long long>(n));
        std::fflush(stdout);
    }
}

int fillTheDisk(PublishQueue &queue, const QString &folder)
{
    quint64 n = 1;
    while (queue.push(n, payload(n, 60000)))
        ++n;
    std::printf("queued %llu\nrefused %llu: %s\npending %lld\n", static_cast<unsigned long long>(n - 1),
                static_cast<unsigned long long>(n), qPrintable(queue.error()), static_cast<long long>(queue.pending()));
    // The oldest go to the broker: their segment's room comes back.
    for (quint64 a = 1; a <= 20; ++a)
        queue.acknowledge(a);
    std::printf("after 20 acknowledged: %s\n", queue.push(n, payload(n, 60000)) ? "queued" : qPrintable(queue.error()));
    queue.close();
    PublishQueue again;
    if (!again.open(folder, 1000))
        return 1;
    quint64 expected = again.acknowledgedThrough() + 1, seen = 0;
    QueuedMessage m;
    bool inOrder = true;
    for (quint64 after = 0; again.next(after, m); after = m.sequence, ++expected, ++seen)
        inOrder = inOrder && m.sequence == expected && m.payload == payload(expected, 60000);
    std::printf("reopened: warning \"%s\", %llu pending from %llu to %llu, %s\n", qPrintable(again.warning()),
                static_cast<unsigned long long>(seen), static_cast<unsigned long long>(again.acknowledgedThrough() + 1),
                static_cast<unsigned long long>(again.lastSequence()), inOrder ? "in order" : "OUT OF ORDER");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]), folder = QString::fromLocal8Bit(argv[2]);
    PublishQueue queue;
    if (!queue.open(folder, 10000000)) {
        std::fprintf(stderr, "%s\n", qPrintable(queue.error()));
        return 1;
    }
    if (mode == QLatin1String("push"))
        return pushUntilKilled(queue);
    if (mode == QLatin1String("full"))
        return fillTheDisk(queue, folder);
    return 2;
}
