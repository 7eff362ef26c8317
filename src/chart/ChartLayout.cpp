// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartLayout.h"

#include "BgrColor.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <algorithm>

namespace qx {

const double kUnixEpochDay = double(dayCountEpoch().daysTo(QDate(1970, 1, 1)));

namespace {

QString timeFormatWithoutZone(const QLocale &locale)
{
    // The labels show wall-clock time: a zone name would be wrong, so it is left out.
    const QString f = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : f) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace

ChartLayout::ChartLayout(const QWidget &control, const ChartModel &model, QCustomPlot *plot)
    : m_control(control), m_model(model), m_plot(plot),
      m_dateTicker(QSharedPointer<QCPAxisTickerDateTime>::create()),
      m_numberTicker(QSharedPointer<QCPAxisTicker>::create())
{
    m_dateTicker->setDateTimeSpec(Qt::UTC);
}

QFont ChartLayout::baseFont() const
{
    QFont f = m_control.font();
    const QString &d = m_model.fontDescription();
    if (!d.isEmpty()) {
        QFont chosen;
        if (chosen.fromString(d))
            f = chosen;
    }
    // A font read from a file is kept to sizes a chart can show.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::clamp(f.pointSizeF(), 4.0, 72.0));
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::clamp(f.pixelSize(), 5, 96));
    return f;
}

LayoutKey ChartLayout::wanted() const
{
    const ChartModel &m = m_model;
    LayoutKey k;
    k.seriesCount = m.seriesCount();
    for (int s = 0; s < m.seriesCount(); ++s)
        k.bandOfSeries.push_back(m.bandOfSeries(s));
    const int bands = m.bandCount();
    double total = 0;
    for (int b = 0; b < bands; ++b)
        total += m.getAxisProportion(b);
    for (int b = 0; b < bands; ++b)
        k.shares.push_back(bands == 1 ? 1.0 : total > 0 ? std::max(m.getAxisProportion(b) / total, 0.01) : 1.0 / bands);
    k.separators = m.axisSeparators();
    // A title of blanks still takes its line: charts keep a blank subtitle to leave room
    // above the plot for the window's readout.
    k.title = !m.mainTitle().isEmpty();
    k.subTitle = !m.subTitle().isEmpty();
    for (int s = 0; s < m.seriesCount() && !k.legend; ++s)
        k.legend = !m.seriesLabel(s).isEmpty();
    return k;
}

void ChartLayout::build()
{
    m_key = wanted();
    m_plot->plotLayout()->clear();
    delete m_margins;
    m_margins = new QCPMarginGroup(m_plot);
    m_title = m_subTitle = nullptr;
    m_legend = nullptr;
    m_rects.clear();

    QCPLayoutGrid *main = m_plot->plotLayout();
    QList<double> stretch;
    int row = 0;
    for (auto [shown, element] : {std::pair{m_key.title, &m_title}, std::pair{m_key.subTitle, &m_subTitle}}) {
        if (shown) {
            *element = new QCPTextElement(m_plot, QString());
            main->addElement(row++, 0, *element);
            stretch << 0.001;
        }
    }
    m_bandGrid = new QCPLayoutGrid;
    main->addElement(row++, 0, m_bandGrid);
    stretch << 1.0;
    m_bandGrid->setRowSpacing(m_key.separators == 1 ? 0 : 6);
    QList<double> shares;
    for (std::size_t b = 0; b < m_key.shares.size(); ++b) {
        auto *r = new QCPAxisRect(m_plot, true);
        r->setLayer(QStringLiteral("background")); // its fill lies under the grid and the curves
        m_bandGrid->addElement(int(b), 0, r);
        r->setMarginGroup(QCP::msLeft | QCP::msRight, m_margins);
        r->setRangeDrag(Qt::Orientations());
        r->setRangeZoom(Qt::Orientations());
        // A band never shrinks below a plot that reads: squeezed further it would draw its
        // scale upside down and its labels on top of each other.
        r->setMinimumSize(0, kMinBandPlotHeight);
        m_rects.push_back(r);
        shares << m_key.shares[b];
    }
    m_bandGrid->setRowStretchFactors(shares);
    if (m_key.legend) {
        m_legend = new QCPLegend;
        main->addElement(row++, 0, m_legend);
        m_legend->setLayer(QStringLiteral("legend"));
        m_legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        m_legend->setWrap(0);
        m_legend->setBorderPen(Qt::NoPen);
        m_legend->setBrush(Qt::NoBrush);
        stretch << 0.001;
    }
    main->setRowStretchFactors(stretch);
    m_built = true;
}

QCPAxisRect *ChartLayout::rectOfSeries(int s) const
{
    return m_rects[std::size_t(std::clamp(m_key.bandOfSeries[std::size_t(s)], 0, int(m_rects.size()) - 1))];
}

void ChartLayout::applyLook()
{
    const ChartModel &m = m_model;
    const QColor text = colorFromBgr(m.colors().text);
    const QFont font = baseFont();
    // The user's decimal separator, but no thousands separator: "2000" as the files write it.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    m_plot->setLocale(locale);
    m_plot->setBackground(QBrush(colorFromBgr(m.colors().desk)));

    m_dateTicker->setDateTimeFormat(locale.dateFormat(QLocale::ShortFormat) + QLatin1Char('\n')
                                    + timeFormatWithoutZone(locale));
    for (int b = 0; b < int(m_rects.size()); ++b)
        applyBandLook(b, font);
    if (m_title) {
        QFont f = font;
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        m_title->setText(m.mainTitle());
        m_title->setFont(f);
        m_title->setTextColor(text);
    }
    if (m_subTitle) {
        QFont f = font;
        f.setPointSizeF(f.pointSizeF() * 1.1);
        m_subTitle->setText(m.subTitle());
        m_subTitle->setFont(f);
        m_subTitle->setTextColor(text);
    }
    if (m_legend) {
        m_legend->setFont(font);
        m_legend->setTextColor(text);
    }
}

QString yAxisTitle(const QString &label)
{
    // Every value a chart holds is a temperature in °C, whatever unit the meter showed.
    const QString unit = QStringLiteral("°C");
    if (label.isEmpty())
        return unit;
    return label.contains(unit) ? label : label + QStringLiteral(" (") + unit + QLatin1Char(')');
}

void ChartLayout::applyBandLook(int b, const QFont &font)
{
    const ChartModel &m = m_model;
    const QColor fore = colorFromBgr(m.colors().fore);
    const QPen axisPen(fore, 0);
    const QPen gridPen(fore, 0, m.gridStyle() == 2 ? Qt::DotLine : Qt::SolidLine);
    QCPAxisRect *r = m_rects[std::size_t(b)];
    r->setBackground(QBrush(colorFromBgr(m.colors().back)));
    for (QCPAxis *a : {r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft)}) {
        a->setBasePen(axisPen);
        a->setTickPen(axisPen);
        a->setSubTickPen(axisPen);
        a->setTickLabelColor(fore);
        a->setLabelColor(fore);
        a->setTickLabelFont(font);
        a->setLabelFont(font);
        a->grid()->setPen(gridPen);
        a->grid()->setZeroLinePen(Qt::NoPen);
        a->grid()->setSubGridVisible(false);
    }
    QCPAxis *x = r->axis(QCPAxis::atBottom);
    x->setTicker(dateX() ? QSharedPointer<QCPAxisTicker>(m_dateTicker) : m_numberTicker);
    const bool bottom = b == int(m_rects.size()) - 1;
    x->setTickLabels(bottom);
    x->setLabel(bottom ? m.xAxisLabel() : QString());
    r->axis(QCPAxis::atLeft)->setLabel(yAxisTitle(m.band(b).label));
    QCPAxis *top = r->axis(QCPAxis::atTop);
    top->setVisible(m.axisSeparators() == 1 && b > 0);
    top->setTicks(false);
    top->setTickLabels(false);
    top->setBasePen(axisPen);
}

void ChartLayout::ensure(bool force)
{
    if (m_plot->viewport() != m_plot->rect())
        m_plot->setViewport(m_plot->rect());
    if (!force && m_laidOut == m_plot->viewport())
        return;
    layOut(m_plot->viewport());
    m_laidOut = m_plot->viewport();
}

int ChartLayout::minimumHeight() const
{
    if (m_rects.empty())
        return 0;
    // Laid out once, every band's margins are known: each needs them and its least plot.
    int height = 0;
    for (QCPAxisRect *r : m_rects)
        height += r->margins().top() + r->margins().bottom() + kMinBandPlotHeight;
    height += m_bandGrid ? m_bandGrid->rowSpacing() * int(m_rects.size() - 1) : 0;
    for (QCPTextElement *t : {m_title, m_subTitle})
        if (t)
            height += t->outerRect().height();
    if (m_legend)
        height += m_legend->outerRect().height();
    return height;
}

void ChartLayout::layOut(const QRect &outer)
{
    QCPLayoutGrid *l = m_plot->plotLayout();
    l->setOuterRect(outer);
    l->update(QCPLayoutElement::upPreparation);
    l->update(QCPLayoutElement::upMargins);
    l->update(QCPLayoutElement::upLayout);
    // A short band shows fewer values on its scale, so that they never run into each other;
    // a band of ordinary height keeps the usual count.
    const int perTick = std::max(QFontMetrics(baseFont()).height() * 4 / 3, 1);
    constexpr int kUsualTicks = 5;
    for (QCPAxisRect *r : m_rects)
        r->axis(QCPAxis::atLeft)->ticker()->setTickCount(std::clamp(r->rect().height() / perTick, 2, kUsualTicks));
}

// The rows get the share plus their own margins (the bottom band carries the X labels), so
// the plots come out in proportion.
void ChartLayout::balanceBands(const QRect &outer)
{
    if (!m_bandGrid || m_rects.size() < 2 || outer.isEmpty())
        return;
    layOut(outer);
    double total = 0, margins = 0;
    for (QCPAxisRect *r : m_rects) {
        total += r->outerRect().height();
        margins += r->margins().top() + r->margins().bottom();
    }
    const double inner = total - margins;
    if (inner <= 0)
        return;
    QList<double> rows;
    for (std::size_t b = 0; b < m_rects.size(); ++b)
        rows << std::max(m_key.shares[b] * inner, double(kMinBandPlotHeight)) + m_rects[b]->margins().top()
                    + m_rects[b]->margins().bottom();
    m_bandGrid->setRowStretchFactors(rows);
    // Laid out again with the new factors, so that what depends on the bands' heights
    // (the number of values on their scales) follows them, whatever size came before.
    layOut(outer);
    m_laidOut = QRect(); // laid out for `outer`, not necessarily the viewport
}

} // namespace qx
