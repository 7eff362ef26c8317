// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace qx {

// Before a QGuiApplication exists there is no ratio to read, so 1x is assumed.
qreal pictureRatio() { return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0; }

QString picture2xName(const QString &resource)
{
    const QString file = QFileInfo(resource).fileName();
    const qsizetype dot = file.lastIndexOf('.');
    // No dot, or only a leading one as in ".hidden", means no extension, so "@2x" goes at the end.
    if (dot <= 0)
        return resource + QStringLiteral("@2x");
    // The dot's position within the whole resource path, so dots in folder names are left alone.
    const qsizetype at = resource.size() - (file.size() - dot);
    return resource.left(at) + QStringLiteral("@2x") + resource.mid(at);
}

QPixmap loadPicture(const QString &resource, qreal ratio)
{
    if (ratio > 1.0) {
        QPixmap sharp(picture2xName(resource));
        if (!sharp.isNull()) {
            // Ratio 2 makes the 2x picture report half its pixel size in logical pixels.
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(resource);
}

} // namespace qx
