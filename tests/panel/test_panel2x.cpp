// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel on a screen at 2x (run with QT_SCALE_FACTOR=2): its pictures are the ones
// drawn at twice the size, while its layout and hot spots stay in logical pixels.
#include "panel/TfrmPanel.h"
#include "support/MainHarness.h"
#include "ui/Pictures.h"

#include <QLabel>
#include <QTest>

using namespace qx;
using namespace qx::test;

class TestPanel2x : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void picturesAtEitherRatio_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<qreal>("pictureRatio");
        QTest::newRow("meter 1x") << ":/panel/meter.jpg" << 1.0 << QSize(314, 727) << 1.0;
        QTest::newRow("meter 2x") << ":/panel/meter.jpg" << 2.0 << QSize(628, 1454) << 2.0;
        QTest::newRow("meter 1.5x") << ":/panel/meter.jpg" << 1.5 << QSize(628, 1454) << 2.0;
        QTest::newRow("large glyph 2x") << ":/LCD8" << 2.0 << QSize(60, 104) << 2.0;
        QTest::newRow("small glyph 2x") << ":/LCDS8" << 2.0 << QSize(32, 52) << 2.0;
        QTest::newRow("small glyph 1x") << ":/LCDS8" << 1.0 << QSize(16, 26) << 1.0;
        QTest::newRow("indicator 2x") << ":/panel/mem.png" << 2.0 << QSize(62, 24) << 2.0;
        QTest::newRow("cross cursor 2x") << ":/CROSS" << 2.0 << QSize(64, 64) << 2.0;
    }

    void picturesAtEitherRatio()
    {
        QFETCH(QString, resource);
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        QFETCH(qreal, pictureRatio);
        MainHarness h; // registers the program's resources
        const QPixmap p = loadPicture(resource, ratio);
        QCOMPARE(p.size(), pixels);
        QCOMPARE(p.devicePixelRatio(), pictureRatio);
    }

    void panelUsesTheSharpPictures()
    {
        MainHarness h;
        h.showAndConnect();
        auto *panel = qobject_cast<TfrmPanel *>(h.main->panel());
        QVERIFY(panel);
        const auto pixmapOf = [&](const char *name) { return qobject_cast<QLabel *>(panel->element(name))->pixmap(); };
        struct Expect {
            const char *name;
            QSize pixels;
            QRect geometry;
        };
        const Expect expected[] = {
            {"imgPanel", {628, 1454}, {0, 0, 314, 727}},
            {"T1D1", {60, 104}, {115, 131, 30, 52}},
            {"Image17", {32, 52}, {234, 100, 16, 26}},
            {"imgType", {62, 22}, {52, 100, 31, 11}},
        };
        for (const Expect &e : expected) {
            const QPixmap p = pixmapOf(e.name);
            QVERIFY2(p.devicePixelRatio() == 2.0, e.name);
            QVERIFY2(p.size() == e.pixels, e.name);
            QVERIFY2(panel->element(e.name)->geometry() == e.geometry, e.name);
        }
        // The hot spots and the window keep their logical places.
        QCOMPARE(panel->element("btnHOLD")->geometry(), QRect(136, 479, 43, 50));
        QCOMPARE(panel->size(), QSize(316, 715));
        // What is drawn on screen: twice as many pixels, the meter's LCD glass colour intact.
        const QImage shot = panel->grab().toImage();
        QCOMPARE(shot.size(), QSize(632, 1430));
        QCOMPARE(shot.pixelColor(2 + 2 * 150, 2 + 2 * 370), QColor(0xC8, 0xD1, 0xC0));
    }
};

QTEST_MAIN(TestPanel2x)
#include "test_panel2x.moc"
