// SPDX-License-Identifier: GPL-3.0-or-later
// The bands of a four-channel chart in a short graph window, at the scale the test runs
// with (once as it is, once at QT_SCALE_FACTOR=2): every band keeps a plot that reads, its
// scale the right way up, the bands sharing the height alike; "Plein écran" keeps the
// real-time window on the work area.
#include "support/GraphRig.h"

#include <qcustomplot.h>

#include <QMdiArea>
#include <QTest>

using namespace qx;
using namespace qx::test;

class TestChartBands : public QObject {
    Q_OBJECT
private slots:
    void bandsKeepAReadableHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("460 pixels") << 460;
        QTest::newRow("300 pixels") << 300;
        QTest::newRow("800 pixels") << 800;
    }
    void bandsKeepAReadableHeight()
    {
        QFETCH(int, height);
        GraphRig rig(true);
        TfrmGraph *g = rig.realTime();
        childFrame(g)->resize(900, height);
        QApplication::processEvents();
        g->chart()->redraw();
        QApplication::processEvents();
        QCustomPlot *plot = g->chart()->plot();
        QCOMPARE(plot->axisRectCount(), 4);
        QList<int> heights;
        for (int b = 0; b < 4; ++b) {
            QCPAxisRect *r = plot->axisRect(b);
            const QString where = QString("band %1 at a %2-pixel window: %3 pixels high").arg(b + 1).arg(height).arg(r->rect().height());
            QVERIFY2(r->rect().height() >= 48, qPrintable(where));
            // -10 at the bottom, 50 at the top.
            QCPAxis *y = r->axis(QCPAxis::atLeft);
            QVERIFY2(y->pixelToCoord(r->rect().top()) > y->pixelToCoord(r->rect().bottom()), qPrintable(where));
            QVERIFY2(r->rect().top() >= 0 && r->rect().bottom() <= plot->height(), qPrintable(where));
            // Its scale's values do not run into each other.
            const int labelHeight = QFontMetrics(y->tickLabelFont()).height();
            QVERIFY2(int(y->tickVector().size()) * labelHeight <= r->rect().height() + labelHeight,
                     qPrintable(where + QString(", %1 values").arg(y->tickVector().size())));
            heights << r->rect().height();
        }
        // Equal shares, equal plots (within the rounding of a pixel or two).
        QVERIFY2(*std::max_element(heights.begin(), heights.end()) - *std::min_element(heights.begin(), heights.end()) <= 2,
                 qPrintable(QString("%1 %2 %3 %4").arg(heights[0]).arg(heights[1]).arg(heights[2]).arg(heights[3])));
    }

    void tileKeepsTheRealTimeWindowOnTheWorkArea()
    {
        GraphRig rig(true);
        rig.h.main->resize(1024, 700);
        QApplication::processEvents();
        rig.h.action("Tile1")->trigger();
        QApplication::processEvents();
        const QRect area = rig.h.main->mdiArea()->viewport()->rect();
        const QRect frame = childFrame(rig.realTime())->geometry();
        QVERIFY2(area.contains(frame.topLeft()),
                 qPrintable(QString("%1,%2 %3x%4 in %5x%6").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(area.width()).arg(area.height())));
    }
};

QTEST_MAIN(TestChartBands)
#include "test_chartbands.moc"
