// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the simulated meter's replies, as the replayed meter of the fuzz targets takes them
// (a control byte, then the reply), into a folder per target: the poll ticks of a connection,
// the setup operations, and the download of a small logger memory.
//
// Usage: fuzz_reply_seeds <folder>
#include "logger/Download.h"
#include "meter/MeterSession.h"
#include "setup/MeterSetup.h"
#include "sim/SimulatedMeter.h"

#include <QDir>
#include <QFile>
#include <cstdio>

using namespace qx;

namespace {

// Every read since the log was last cleared, in the replayed meter's form.
QByteArray replies(const SimulatedMeter &meter)
{
    QByteArray out;
    for (const SimulatedMeter::LogEntry &e : meter.log()) {
        if (e.call != SimulatedMeter::Call::ReadReply)
            continue;
        out.append(char(e.result != 0 ? 1 : 0));
        out.append(reinterpret_cast<const char *>(e.bytes.data()), qsizetype(e.bytes.size()));
    }
    return out;
}

bool write(const QString &folder, const char *name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class View final : public SetupView {
public:
    QString input(SetupInput) const override { return QStringLiteral("9264"); }
    void started(SetupOperation) override {}
    void finished(const SetupResult &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: fuzz_reply_seeds <folder>\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    VirtualClock clock;
    SimulatedMeter meter(clock);
    MeterSession session(meter, clock);
    bool ok = true;

    session.setSampling(true);
    for (int i = 0; i < 12; ++i) {
        session.tick();
        clock.advance(500);
    }
    ok &= write(root + "/fuzz_meterreplies", "poll", replies(meter));

    View view;
    MeterSetup setup(session, view);
    meter.clearLog();
    setup.readInformation();
    const QByteArray information = replies(meter);
    ok &= write(root + "/fuzz_setupreplies", "information", QByteArray(1, 1) + information);
    ok &= write(root + "/fuzz_setupreplies", "decode", QByteArray(1, 0) + information.mid(1));
    meter.clearLog();
    setup.readCalibration();
    setup.readEeprom();
    ok &= write(root + "/fuzz_setupreplies", "calibration", QByteArray(1, 2) + replies(meter));

    // One short data set, so the download is a few blocks long.
    const QDateTime start(QDate(2009, 7, 15), QTime(13, 5, 59));
    meter.setMemoryImage(SimulatedMeter::buildMemoryImage({sim::DataSet{{start, 2, 0, false, {}}, {{201, 202, 203, 204}}}}));
    meter.clearLog();
    MemoryImage image;
    ok &= downloadMemory(session, image) == kDownloadOk;
    ok &= write(root + "/fuzz_download", "small", replies(meter));
    return ok ? 0 : 1;
}
