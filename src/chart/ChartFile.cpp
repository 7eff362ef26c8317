// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartFile.h"

#include "core/FileErrors.h"
#include "core/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace qx {

namespace {

// The reason for the caller that asked for one; false, the file refused.
bool refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// The length of the block as 4 bytes little-endian, then the block.
static bool storeBlock(const QByteArray &block, const QString &path, QString *error)
{
    const quint32 n = quint32(block.size());
    const char length[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    return saveWholeFile(path, QByteArray(length, 4) + block, error);
}

bool storeChartFile(const ChartModel &chart, const QString &path, QString *error)
{
    return storeBlock(chart.storeState(), path, error);
}

bool storeChartTemplate(const ChartModel &chart, const QString &path, QString *error)
{
    return storeBlock(chart.storeLookState(), path, error);
}

bool loadChartFile(ChartModel &chart, const QString &path, QString *error, QString *reason)
{
    const auto because = [reason](const QString &why) {
        if (reason)
            *reason = why;
    };
    const auto notAChart = [&](const QString &why, const QString &plain) {
        because(plain);
        return refuse(error, QCoreApplication::translate("ChartFile", "Le fichier %1 n'est pas un graphique valide.\n%2").arg(path, why));
    };
    const auto pastTheEnd = [&] {
        because(QStringLiteral("it ends before the length it gives"));
        return refuse(error, QCoreApplication::translate("ChartFile", "Lecture au-delà de la fin du fichier %1.").arg(path));
    };
    // A pipe or a device under the name would block the open or the read for ever.
    if (existsButNotRegularFile(path)) {
        because(QStringLiteral("it is not a regular file"));
        return refuse(error, filesText::notARegularFile(path));
    }
    if (QFileInfo(path).size() > 4 + kMaxChartFileBlock)
        return notAChart(QCoreApplication::translate("ChartFile", "plus grand que le plus grand graphique"),
                         QStringLiteral("it is larger than the largest chart"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        because(file.errorString());
        return refuse(error, filesText::cannotOpen(path, file.errorString()));
    }
    const QByteArray head = file.read(4);
    if (head.size() != 4)
        return pastTheEnd();
    const quint32 length = quint32(quint8(head[0])) | quint32(quint8(head[1])) << 8
                           | quint32(quint8(head[2])) << 16 | quint32(quint8(head[3])) << 24;
    // The length must fit what the file holds: never allocate for a length read blindly.
    if (qint64(length) > file.size() - 4 || qint64(length) > kMaxChartFileBlock)
        return pastTheEnd();
    // The block's first bytes tell how long it can be for the chart it holds; a longer
    // length is refused before the rest is read.
    QByteArray block = file.read(std::min<qint64>(length, ChartModel::kStateSizeProbe));
    if (block.size() == ChartModel::kStateSizeProbe) {
        const qint64 limit = ChartModel::stateSizeLimit(block);
        QString why, plain;
        if (limit == 0) {
            // Not the start of a block this program reads: the reader says why.
            ChartModel scratch;
            if (scratch.loadState(block, &why) || why.isEmpty()) {
                why = QCoreApplication::translate("ChartFile", "en-tête inconnu");
                plain = QStringLiteral("unknown header");
            } else {
                plain = why;
            }
        } else if (qint64(length) > limit) {
            why = QCoreApplication::translate("ChartFile", "bloc plus long que le graphique qu'il contient");
            plain = QStringLiteral("its block is longer than the chart it holds");
        }
        if (!why.isEmpty())
            return notAChart(why, plain);
        block += file.read(qint64(length) - block.size());
    }
    if (block.size() != qsizetype(length))
        return pastTheEnd();
    QString why;
    if (!chart.loadState(block, &why))
        return notAChart(why, why);
    return true;
}

} // namespace qx
