// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A graph window's chart as a picture file: PNG at the size it is shown (or twice it),
// SVG or PDF, drawn as the window shows it (bands, annotations, zoom).
#include "FileTypes.h"

#include <QString>

class QIODevice;

namespace qx {

class ChartControl;

// Writes the picture to `out` (opened for writing), an SVG or PDF with `title`; false
// when it could not be written.
bool writeChartPicture(ChartControl &chart, PictureKind kind, QIODevice &out, const QString &title);

} // namespace qx
