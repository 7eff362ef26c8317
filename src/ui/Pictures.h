// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's pictures (panel, glyphs, cursor) come at 1x and at 2x: on a screen of more
// than 1x the 2x one is taken, so they stay sharp while every layout stays in logical
// pixels.
#include <QPixmap>
#include <QString>

namespace qx {

// The highest device pixel ratio of the screens.
qreal pictureRatio();
// The resource name of the 2x picture: ":/panel/meter.jpg" -> ":/panel/meter@2x.jpg",
// ":/LCD3" -> ":/LCD3@2x".
QString picture2xName(const QString &resource);
// `resource` for a screen of `ratio`: the 2x picture (device pixel ratio 2) when the ratio
// is above 1 and there is one, else the picture itself.
QPixmap loadPicture(const QString &resource, qreal ratio = pictureRatio());

} // namespace qx
