// SPDX-License-Identifier: GPL-3.0-or-later
// A recording across the clock's changes of summer time (the test runs in Paris time): the
// samples' times run on from the start by the monotonic clock, so the chart, its
// statistics and the files keep the order in which the samples came.
#include "core/Formats.h"
#include "graph/RealTimeController.h"
#include "graph/TfrmSetupRealTime.h"
#include "support/MainHarness.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace qx;
using namespace qx::test;

class TestTimeChange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Paris"));
        if (!QFile::exists("/usr/share/zoneinfo/Europe/Paris"))
            QFAIL("the zone Europe/Paris is missing: install the package tzdata");
    }

    void samplesKeepTheirOrder_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("offsetChange"); // seconds the wall clock jumps during the run
        // Given in UTC: 02:58 of the autumn day happens twice.
        const auto paris = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC).toLocalTime();
        };
        QTest::newRow("autumn: 03:00 summer time is 02:00 again") << paris(10, 25, 0, 58) << -3600;
        QTest::newRow("spring: 02:00 is 03:00") << paris(3, 29, 0, 58) << 3600;
        QTest::newRow("no change (a plain day)") << paris(6, 10, 10, 0) << 0;
    }
    void samplesKeepTheirOrder()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, offsetChange);
        MainHarness h;
        h.clock.setNow(start);
        h.showAndConnect();
        const int offsetBefore = h.clock.now().offsetFromUtc();
        constexpr int kSamples = 150; // 300 s at 2 s: across the change two minutes in
        h.dialogs.answerDialog([](QDialog &d) {
            static_cast<TfrmSetupRealTime &>(d).countEdit()->setText(QString::number(kSamples));
            return int(QDialog::Accepted);
        });
        h.find<QToolButton>("btnRun")->click();
        RealTimeController &rt = h.program->realTime();
        for (int t = 0; t < 600000 && rt.recording().running(); t += kPollIntervalConnectedMs)
            h.advance(kPollIntervalConnectedMs);
        QVERIFY(!rt.recording().running());
        QCOMPARE(h.clock.now().offsetFromUtc() - offsetBefore, offsetChange); // the wall clock did jump

        const ChartModel &m = rt.window()->model();
        QCOMPARE(m.pointCount(), kSamples);
        const double first = rt.recording().startTime();
        for (int p = 0; p < kSamples; ++p) {
            const double x = m.getX(0, p);
            const double previous = p == 0 ? first : m.getX(0, p - 1);
            const double step = (x - previous) * kSecondsPerDay;
            // Two seconds apart (the first one or two after the start), never backwards.
            QVERIFY2(step > 0.5 && step < 3.5, qPrintable(QString("point %1: %2 s after the one before").arg(p).arg(step)));
            QVERIFY(x >= m.getMinX() && x <= m.getMaxX());
        }
        // Each channel's maximum is one of the recording's samples, shown with its time.
        for (int ch = 1; ch <= 4; ++ch) {
            const QString shown = rt.window()->findChild<QLineEdit *>(QString("txtT%1Max").arg(ch))->text();
            const QString when = shown.section('@', 1);
            bool found = false;
            for (int p = 0; p < kSamples && !found; ++p)
                found = dateTimeText(m.getX(0, p)) == when;
            QVERIFY2(found, qPrintable(QString("T%1 MAX %2").arg(ch).arg(shown)));
        }
    }
};

QTEST_MAIN(TestTimeChange)
#include "test_timechange.moc"
