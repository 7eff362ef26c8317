#pragma once
// A graph window's chart as a picture file: PNG at the size it is shown (or twice it),
// SVG or PDF, drawn as the window shows it (bands, annotations, zoom).
#include "FileTypes.h"

class QIODevice;

namespace qx {

class ChartControl;

// Writes the picture to `out` (opened for writing); false when it could not be written.
bool writeChartPicture(ChartControl &chart, PictureKind kind, QIODevice &out);

} // namespace qx
