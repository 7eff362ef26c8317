// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartItems.h"

#include "BgrColor.h"
#include "ChartLayout.h"

#include <qcustomplot.h>

#include <cmath>

namespace qx {

// Annotation type 2: a cross mark at a point.
class CrossItem : public QCPAbstractItem {
public:
    // Turns the model's annotations and vertical lines into QCustomPlot items placed on the
    // layout's bands, and answers where those items lie on screen. sync() compares a key of
    // everything the items depend on with the one they were made from, and only on a difference
    // removes the old items and makes new ones. forget() drops every item and marks the set stale,
    // so the next sync() rebuilds it. coversAbove() and annotationAt() read the pixel positions of
    // the items made last. CrossItem is the X-shaped mark used for cross annotations.
    explicit CrossItem(QCustomPlot *plot) : QCPAbstractItem(plot), position(createPosition(QStringLiteral("position"))) {}

    // The distance from the cross's outline: the distance to the centre less the arm length,
    // floored at 0. A click 8 px from the centre with size 5 gives 3.
    double selectTest(const QPointF &pos, bool, QVariant *) const override
    {
        const QPointF d = pos - position->pixelPosition();
        return std::max(0.0, std::hypot(d.x(), d.y()) - size);
    }

    QCPItemPosition *const position;
    QPen pen;
    double size = 5;

protected:
    void draw(QCPPainter *painter) override
    {
        const QPointF c = position->pixelPosition();
        // The clip rect is widened by the arm length on each side, so a cross whose centre lies
        // just outside the band is still drawn.
        if (!clipRect().adjusted(-int(size), -int(size), int(size), int(size)).contains(c.toPoint()))
            return;
        painter->setPen(pen);
        painter->drawLine(QLineF(c + QPointF(-size, -size), c + QPointF(size, size)));
        painter->drawLine(QLineF(c + QPointF(-size, size), c + QPointF(size, -size)));
    }
};

namespace {

// Turns a percentage into a factor kept within 0.1 to 10: 150 gives 1.5, and 5 gives 0.1.
double fontScale(int percent) { return std::clamp(percent, 10, 1000) / 100.0; }

// An annotation in the colour of the chart's background (black on the black chart, the
// colour every new annotation has) would not be seen: it is drawn in white on a dark
// background, in black on a light one. Its stored colour stays as it is.
QColor visibleOn(const QColor &color, const QColor &background)
{
    // The sum of the channel differences. For (20,20,20) on black this is 60, below 96, and
    // black's lightness is under 128, so the annotation is drawn in white.
    const int apart = std::abs(color.red() - background.red()) + std::abs(color.green() - background.green())
                      + std::abs(color.blue() - background.blue());
    constexpr int kTooClose = 96;
    if (apart >= kTooClose)
        return color;
    return background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

ChartItems::ChartItems(const ChartModel &model, const ChartLayout &layout, QCustomPlot *plot)
    : m_model(model), m_layout(layout), m_plot(plot)
{
}

void ChartItems::forget()
{
    // clearItems removes every item on the plot, so both lists are cleared to hold no stale
    // pointers.
    m_plot->clearItems();
    m_annotations.clear();
    m_vertItems.clear();
    m_valid = false;
}

void ChartItems::sync()
{
    const ChartModel &m = m_model;
    // The band count and dateX are part of the key because they change which rect an item sits on
    // and how an X value becomes a key.
    const Key k{m.annotationRevision(), m.showAnnotations(), m.showVertLines(), m.annotationTextSize(),
                m.lineAnnotationTextSize(), m.fontDescription(), m_layout.dateX(), int(m_layout.rects().size()),
                m.colors().back};
    if (m_valid && k == m_key)
        return;
    m_key = k;
    m_valid = true;
    for (const AnnotationView &a : m_annotations) {
        if (a.text)
            m_plot->removeItem(a.text);
        if (a.cross)
            m_plot->removeItem(a.cross);
    }
    m_annotations.clear();
    for (QCPAbstractItem *i : m_vertItems)
        m_plot->removeItem(i);
    m_vertItems.clear();
    // With no bands there are no axes to attach items to. The key is already stored, so nothing is
    // rebuilt until something in it changes.
    if (m_layout.rects().empty())
        return;
    if (m.showAnnotations())
        makeAnnotations(m_layout.baseFont());
    if (m.showVertLines())
        makeVertLines(m_layout.rects().front(), m_layout.baseFont());
}

void ChartItems::makeAnnotations(QFont font)
{
    font.setPointSizeF(std::max(1.0, font.pointSizeF() * fontScale(m_model.annotationTextSize())));
    const std::vector<QCPAxisRect *> &rects = m_layout.rects();
    for (int i = 0; i < m_model.annotationCount(); ++i) {
        const Annotation a = m_model.annotation(i);
        // Skipped are annotations whose X or Y is not finite, and non-cross annotations without
        // text. A cross without text is still made.
        if (!std::isfinite(m_layout.keyOf(a.x)) || !std::isfinite(a.y) || (a.type != kAnnotationCross && a.text.isEmpty()))
            continue;
        // An annotation whose band lies outside the layout goes to the first or the last band.
        const int band = std::clamp(m_model.bandOfAnnotation(a), 0, int(rects.size()) - 1);
        m_annotations.push_back(makeAnnotation(i, a, rects[std::size_t(band)], font));
    }
}

ChartItems::AnnotationView ChartItems::makeAnnotation(int slot, const Annotation &a, QCPAxisRect *first, const QFont &font)
{
    AnnotationView v;
    v.slot = slot;
    const double key = m_layout.keyOf(a.x);
    const QColor color = visibleOn(colorFromBgr(a.color), colorFromBgr(m_model.colors().back));
    if (a.type == kAnnotationCross) {
        v.cross = new CrossItem(m_plot);
        v.cross->position->setAxes(first->axis(QCPAxis::atBottom), first->axis(QCPAxis::atLeft));
        v.cross->position->setCoords(key, a.y);
        v.cross->pen = QPen(color, 0);
        v.cross->setClipAxisRect(first);
    }
    if (!a.text.isEmpty()) {
        v.text = new QCPItemText(m_plot);
        v.text->position->setAxes(first->axis(QCPAxis::atBottom), first->axis(QCPAxis::atLeft));
        v.text->position->setCoords(key, a.y);
        QString t = a.text;
        // CRLF pairs are replaced first, so "a\r\nb" gets one line break rather than two.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        v.text->setText(t);
        v.text->setColor(color);
        v.text->setFont(font);
        v.text->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        v.text->setTextAlignment(Qt::AlignLeft);
        // The text starts past the cross: with size 5 it is padded 8 px on the left.
        if (v.cross)
            v.text->setPadding(QMargins(int(v.cross->size) + 3, 0, 0, 0));
        v.text->setClipAxisRect(first);
    }
    return v;
}

void ChartItems::makeVertLines(QCPAxisRect *first, QFont font)
{
    font.setPointSizeF(std::max(1.0, font.pointSizeF() * fontScale(m_model.lineAnnotationTextSize())));
    for (int i = 0; i < m_model.vertLineCount(); ++i) {
        const VertLine l = m_model.vertLine(i);
        const double key = m_layout.keyOf(l.x);
        if (!std::isfinite(key))
            continue;
        const QColor color = colorFromBgr(l.color);
        // The line is repeated on every band, while its text is made only once, on the band passed
        // in as `first`.
        for (QCPAxisRect *r : m_layout.rects()) {
            auto *line = new QCPItemStraightLine(m_plot);
            for (QCPItemPosition *p : {line->point1, line->point2})
                p->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
            // Y values 0 and 1 only set the line's direction: the straight line runs across the
            // whole band at `key`.
            line->point1->setCoords(key, 0);
            line->point2->setCoords(key, 1);
            line->setPen(QPen(color, 0));
            line->setClipAxisRect(r);
            m_vertItems.push_back(line);
        }
        if (!l.text.isEmpty()) {
            auto *t = new QCPItemText(m_plot);
            t->position->setAxes(first->axis(QCPAxis::atBottom), first->axis(QCPAxis::atLeft));
            t->position->setAxisRect(first);
            t->position->setTypeX(QCPItemPosition::ptPlotCoords);
            // Y is a fraction of the axis rect, so 0 with top alignment hangs the text from the
            // top edge of the first band, whatever the Y range.
            t->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
            t->position->setCoords(key, 0.0);
            t->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            t->setText(l.text);
            t->setColor(color);
            t->setFont(font);
            t->setClipAxisRect(first);
            m_vertItems.push_back(t);
        }
    }
}

bool ChartItems::coversAbove(const QRect &dirty) const
{
    // The area grows by 2 px on each side to take in antialiased edges.
    const QRect area = dirty.adjusted(-2, -2, 2, 2);
    const auto textRect = [](const QCPItemText *t) {
        return QRectF(t->topLeft->pixelPosition(), t->bottomRight->pixelPosition()).normalized().toAlignedRect();
    };
    for (const AnnotationView &a : m_annotations) {
        if (a.text && area.intersects(textRect(a.text)))
            return true;
        if (a.cross) {
            const QPointF c = a.cross->position->pixelPosition();
            const int d = int(a.cross->size) + 2;
            if (area.intersects(QRect(c.toPoint() - QPoint(d, d), c.toPoint() + QPoint(d, d))))
                return true;
        }
    }
    for (const QCPAbstractItem *i : m_vertItems) {
        if (const auto *t = qobject_cast<const QCPItemText *>(i)) {
            if (area.intersects(textRect(t)))
                return true;
        } else if (const auto *l = qobject_cast<const QCPItemStraightLine *>(i)) {
            // A vertical line counts as a column 2 px to either side of its x, over the full
            // height.
            const int x = int(std::floor(l->point1->pixelPosition().x()));
            if (area.left() <= x + 2 && x - 2 <= area.right())
                return true;
        } else {
            // An item of any other type is taken to cover the area.
            return true;
        }
    }
    return false;
}

int ChartItems::annotationAt(const QPoint &pos) const
{
    // The search walks backwards because items made later are drawn on top.
    for (auto it = m_annotations.rbegin(); it != m_annotations.rend(); ++it) {
        // A click on a cross hits within kHitTolerance − 2, which is 4 px beyond the arm's end.
        if (it->cross && it->cross->selectTest(pos, false, nullptr) <= kHitTolerance - 2)
            return it->slot;
        if (it->text) {
            const double d = it->text->selectTest(pos, false, nullptr);
            // The text's selectTest gives a negative value when the point is not a hit. Otherwise
            // a distance below the plot's selection tolerance counts.
            if (d >= 0 && d < m_plot->selectionTolerance())
                return it->slot;
        }
    }
    return -1;
}

} // namespace qx
