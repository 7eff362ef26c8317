// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart's items: annotations (texts and crosses at a point) and vertical lines with
// their texts, made from the model; where they lie, for hot spots and for painting new
// segments under them.
#include "ChartModel.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <vector>

class QCPAbstractItem;
class QCPAxisRect;
class QCPItemText;
class QCustomPlot;

namespace qx {

class ChartLayout;
class CrossItem;

// How far from a point or a cross a click still hits it, in pixels.
inline constexpr int kHitTolerance = 6;

class ChartItems {
public:
    ChartItems(const ChartModel &model, const ChartLayout &layout, QCustomPlot *plot);

    // Takes every item away (before the bands they lie on go).
    void forget();
    // Whether the items shown were made from this revision of the annotations.
    bool shows(quint64 annotationRevision) const { return m_valid && m_key.revision == annotationRevision; }
    // Makes the items again when what they were made from changed.
    void sync();
    // Whether an annotation or a vertical line lies in `dirty`: their antialiased pixels
    // cannot be drawn again over new segments without changing them.
    bool coversAbove(const QRect &dirty) const;
    // The slot of the annotation at a position in the plot (the last drawn lies on top), or -1.
    int annotationAt(const QPoint &pos) const;

private:
    struct AnnotationView {
        int slot = 0;
        QCPItemText *text = nullptr;
        CrossItem *cross = nullptr;
    };
    // What the items were made from.
    struct Key {
        quint64 revision = 0;
        bool showAnnotations = false, showVertLines = false;
        int textSize = 0, lineTextSize = 0;
        QString font;
        bool dateX = false;
        int bands = 0;
        int background = 0;
        bool operator==(const Key &) const = default;
    };
    // Each annotation in the band of the reading it marks.
    void makeAnnotations(QFont font);
    AnnotationView makeAnnotation(int slot, const Annotation &a, QCPAxisRect *first, const QFont &font);
    void makeVertLines(QCPAxisRect *first, QFont font);

    const ChartModel &m_model;
    const ChartLayout &m_layout;
    QCustomPlot *m_plot;
    bool m_valid = false;
    Key m_key;
    std::vector<AnnotationView> m_annotations;
    std::vector<QCPAbstractItem *> m_vertItems;
};

} // namespace qx
