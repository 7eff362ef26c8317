// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRecord.h"

#include "CliMeter.h"
#include "CliText.h"
#include "core/DayCount.h"
#include "core/FileErrors.h"
#include "core/SafeFile.h"
#include "meter/MachineText.h"
#include "meter/MeterSession.h"
#include "publish/Publisher.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace qx::cli {

namespace {

// The longest the main loop waits for events before it looks at the stop request and the end time
// again.
constexpr int kLoopMs = 50;
// File numbers have three digits, the NNN in SERIAL-YYYY-MM-DD-NNN.csv, so 999 is the last file a
// day can have.
constexpr int kMaxFilesPerDay = 999;

// "qx736-cli: record: <text>" on standard error: what an unattended run has to say.
void say(const QString &text)
{
    // Flushed at once so each line is out before the run goes on.
    std::fprintf(stderr, "qx736-cli: record: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// The highest number among the files of `serial` for `day` in `folder`; 0 when none.
int lastNumber(const QString &folder, const QString &stem)
{
    int last = 0;
    // The stem is escaped so the serial and date are matched literally; only exactly three digits
    // count, so "-012.csv" counts while "-1.csv" or "-0001.csv" do not.
    const QRegularExpression name(QStringLiteral("^%1-(\\d{3})\\.csv$").arg(QRegularExpression::escape(stem)));
    // Hidden and system entries are listed too, so no taken name is missed.
    for (const QString &file : QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    }
    return last;
}

} // namespace

RotatingFiles::RotatingFiles(QString folder, QString serial, QString header, qint64 rotateBytes)
    : m_folder(std::move(folder)), m_serial(serialAsName(serial)), m_header(header.toUtf8() + '\n'),
      m_rotateBytes(rotateBytes)
{
}

RotatingFiles::~RotatingFiles() { close(); }

bool RotatingFiles::close()
{
    // Nothing open counts as success. fsync pushes the file's data to disk before close; when both
    // fail, the fsync error is the one kept in m_error.
    if (m_fd < 0)
        return true;
    bool ok = ::fsync(m_fd) == 0;
    if (!ok)
        m_error = filesText::cannotWrite(m_path, systemReason(errno));
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        m_error = filesText::cannotWrite(m_path, systemReason(errno));
    }
    // The descriptor is dropped even after a failure, so close is never called twice on it and the
    // next append opens a new file.
    m_fd = -1;
    return ok;
}

bool RotatingFiles::open(const QDate &day)
{
    // Any file still open is finished first; if that fails, the reason is only in m_error, which a
    // later failure here replaces.
    close();
    const QString stem = QStringLiteral("%1-%2").arg(m_serial, day.toString(Qt::ISODate));
    // O_EXCL: a name taken meanwhile (another run, a file copied in) is skipped, never reused.
    for (int n = lastNumber(m_folder, stem) + 1; n <= kMaxFilesPerDay; ++n) {
        // Numbers continue above the highest present: with 001 and 003 on disk the next file is
        // 004, and 002 is never filled.
        const QString path = QDir(m_folder).filePath(QStringLiteral("%1-%2.csv").arg(stem).arg(n, 3, 10, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        // Any other failure, such as a missing permission, ends this attempt; the next append
        // calls open again.
        if (fd < 0) {
            m_error = filesText::cannotCreate(path, systemReason(errno));
            return false;
        }
        m_fd = fd;
        m_path = path;
        m_day = day;
        // The size counts from zero and includes the header, so --rotate-size limits the whole
        // file.
        m_size = 0;
        if (!writeWhole(m_header)) {
            // A file without its header is of no use: gone again, tried anew with the next line.
            ::close(m_fd);
            m_fd = -1;
            QFile::remove(path);
            return false;
        }
        return true;
    }
    m_error = QStringLiteral("%1 files of %2 already in %3").arg(kMaxFilesPerDay).arg(stem, m_folder);
    return false;
}

bool RotatingFiles::writeWhole(const QByteArray &bytes)
{
    qint64 done = 0;
    // A nonzero result is the error passed to systemReason; `done` says how many bytes went in
    // either way.
    if (const int error = writeAll(m_fd, bytes.constData(), bytes.size(), &done)) {
        // Whatever part of the line went in is taken back: the file ends with a whole line.
        if (done > 0 && ::ftruncate(m_fd, m_size) != 0) {
            m_error = filesText::cannotWrite(m_path, systemReason(errno));
            return false;
        }
        m_error = filesText::cannotWrite(m_path, systemReason(error));
        return false;
    }
    m_size += done;
    return true;
}

bool RotatingFiles::append(const QDate &day, const QString &line, qint64 nowMs)
{
    // The size is tested before writing, so a file can pass the limit by one line: with a limit of
    // 1024 and 1000 bytes held, a 50-byte line still goes in, making 1050, and the next line opens
    // a new file.
    const bool full = m_rotateBytes > 0 && m_size >= m_rotateBytes;
    if (m_fd < 0 || day != m_day || full) {
        if (!open(day))
            return false;
        // The sync timer restarts with each new file.
        m_lastSyncMs = nowMs;
    }
    if (!writeWhole(line.toUtf8() + '\n'))
        return false;
    // fdatasync only every kSyncEveryMs rather than after each line; the lines written since the
    // last sync are the ones a crash can lose.
    if (nowMs - m_lastSyncMs >= kSyncEveryMs) {
        m_lastSyncMs = nowMs;
        if (::fdatasync(m_fd) != 0) {
            m_error = filesText::cannotWrite(m_path, systemReason(errno));
            return false;
        }
    }
    return true;
}

namespace {

// The publisher of a record run, or the reason it cannot start.
std::unique_ptr<Publisher> startPublisher(const Options &o, Meter &meter, const QString &serial, QString &error)
{
    MqttSettings choice;
    choice.broker = o.mqttUrl;
    choice.prefix = o.mqttPrefix;
    choice.credentialsFile = o.mqttCredentials;
    choice.caFile = o.mqttCa;
    choice.discovery = o.mqttDiscovery;
    choice.intervalMs = o.recordIntervalMs;
    PublishSettings settings;
    if (!publishSettingsFrom(choice, settings, error))
        return nullptr;
    // The queue sits inside the output folder, one subfolder per meter.
    settings.queueFolder = QDir(o.output).filePath(QStringLiteral(".qx736-queue/") + serialAsName(serial));
    // Without --queue-limit the bound set by publishSettingsFrom stays.
    if (o.queueLimit > 0)
        settings.queueBound = o.queueLimit;
    PublishedMeter published;
    published.serial = serial;
    // The firmware goes into the discovery's device block; a meter that does not say it
    // is published without.
    if (const std::optional<MeterInfoTexts> information = meter.information())
        published.firmware = information->version;
    auto publisher = std::make_unique<Publisher>(meter.clock());
    // The publisher's messages reach standard error in the same form as the recording's own lines.
    QObject::connect(publisher.get(), &Publisher::said, publisher.get(), [](const QString &line) { say(line); });
    if (!publisher->start(settings, published, error))
        return nullptr;
    return publisher;
}

} // namespace

int record(const Options &o, Meter &meter)
{
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(o.output)) {
        say(QStringLiteral("cannot create the folder %1").arg(o.output));
        return 1;
    }
    QString serial = meter.serialNumber();
    // A meter that gives no serial number still gets file names and a queue folder under "meter".
    if (serial.isEmpty())
        serial = QStringLiteral("meter");
    RotatingFiles files(o.output, serial, headerLine(TextFormat::Csv), o.rotateBytes);
    MeterSession &session = meter.session();
    Clock &clock = meter.clock();

    // Started before any sample, so a refused broker setting ends the run with exit 1 before any
    // file is created.
    std::unique_ptr<Publisher> publisher;
    if (!o.mqttUrl.isEmpty()) {
        QString error;
        publisher = startPublisher(o, meter, serial, error);
        if (!publisher) {
            say(error);
            return 1;
        }
    }

    bool writeFailing = false;
    qint64 samples = 0;
    // The session hands over every frame; the schedule picks one per interval.
    SampleSchedule schedule(o.recordIntervalMs);
    // Both lambdas use this function's locals by reference, so the timer and sampling are stopped
    // before record returns.
    QObject::connect(&session, &MeterSession::liveSample, &session, [&](const LiveSample &sample) {
        if (!schedule.take(clock.tickMs()))
            return;
        ++samples;
        // Published before the file write and whatever its result, so a file that cannot be
        // written does not stop the MQTT messages.
        if (publisher)
            publisher->publish(sample);
        // The file's day comes from the sample's own time, so a new file starts with the first
        // sample after midnight.
        if (!files.append(fromDayCount(sample.time).date(), machineLine(liveRow(sample), TextFormat::Csv), clock.tickMs())) {
            // Said once when it starts; the recording keeps going and tries each sample.
            if (!writeFailing)
                say(files.error() + QStringLiteral("; recording goes on and tries again with each sample"));
            writeFailing = true;
        } else if (writeFailing) {
            say(QStringLiteral("writing again, to %1").arg(files.currentPath()));
            writeFailing = false;
        }
    });
    QObject::connect(&session, &MeterSession::connectionChanged, &session, [&](bool connected) {
        say(connected ? QStringLiteral("the meter answers again; recording goes on")
                      : QStringLiteral("the meter stopped answering (unplugged?); waiting for it"));
    });
    say(QStringLiteral("recording meter %1 every %2 s into %3")
            .arg(serial, QString::number(o.recordIntervalMs / 1000.0, 'g', 9), o.output));
    // Every valid frame comes as a sample; the interval is kept above.
    session.setRealTimeRate(0);
    session.setSampling(true);
    session.mainTimer().start();
    // -1 means no end; with --duration 60 the loop ends once the clock has passed the start by
    // 60000 ms.
    const qint64 endMs = o.durationSeconds > 0 ? clock.tickMs() + qint64(o.durationSeconds) * 1000 : -1;
    // Events are handled inside pumpWait; the stop request and the end time are checked between
    // its calls.
    while (!stopRequested() && (endMs < 0 || clock.tickMs() < endMs))
        clock.pumpWait(kLoopMs);
    // Shut down in order: no more samples, the device closed, the last file synced and closed,
    // then the publisher stopped.
    session.mainTimer().stop();
    session.setSampling(false);
    meter.device().closeDevice();
    const bool closed = files.close();
    if (!closed)
        say(files.error());
    if (publisher)
        publisher->stop();
    say(QStringLiteral("stopped after %1 samples").arg(samples));
    // Exit 1 when writing was still failing at the end or the final close failed; a write failure
    // that recovered earlier leaves the status at 0.
    return writeFailing || !closed ? 1 : 0;
}

} // namespace qx::cli
