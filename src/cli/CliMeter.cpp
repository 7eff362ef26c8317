// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliMeter.h"


#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <csignal>

namespace qx::cli {

namespace {

// Set by the signal handler and read by every wrapper below; a lock-free atomic is what a handler
// may store to without undefined behaviour.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onStopSignal(int) { g_stop.store(true); }

constexpr int kWaitSliceMs = 50;
constexpr int kIdentityAttempts = 3;
constexpr int kStatusAttempts = kFailuresToDisconnect;

} // namespace

void catchStopSignals()
{
    // SA_RESTART makes system calls the signal interrupts resume instead of failing with EINTR;
    // the stop is then seen at the next wrapped call or wait slice.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or a service manager's reload: the same clean end, never a cut line.
    ::sigaction(SIGHUP, &action, nullptr);
}

bool stopRequested() { return g_stop.load(); }

void requestStop() { g_stop.store(true); }

int StoppableDevice::openDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    // Each wrapper returns kStopped without touching the inner device once the flag is set;
    // closeDevice is not wrapped, so the destructor can still close the link after a stop.
    return stopRequested() ? kStopped : inner().openDevice(vendorId, productId);
}

int StoppableDevice::setTimeouts(int readMs, int writeMs)
{
    return stopRequested() ? kStopped : inner().setTimeouts(readMs, writeMs);
}

int StoppableDevice::writeCommand(int length, const std::uint8_t *bytes)
{
    return stopRequested() ? kStopped : inner().writeCommand(length, bytes);
}

int StoppableDevice::writeData(int length, const std::uint8_t *bytes)
{
    return stopRequested() ? kStopped : inner().writeData(length, bytes);
}

int StoppableDevice::completeWrite() { return stopRequested() ? kStopped : inner().completeWrite(); }

int StoppableDevice::readReply(int length, std::uint8_t *buffer)
{
    return stopRequested() ? kStopped : inner().readReply(length, buffer);
}

int StoppableDevice::readSerialNumber(int index, char *buffer, int size)
{
    return stopRequested() ? kStopped : inner().readSerialNumber(index, buffer, size);
}

// The stop flag is checked before each slice, and no slice exceeds kWaitSliceMs, so a stop ends
// the wait within about 50 ms. With ms = 0 there is one zero-length inner wait, then left is -1
// and it returns.
void StoppableClock::pumpWait(int ms)
{
    // The slices add up to more than `ms`, as one wait of `ms` would.
    int left = ms;
    while (!stopRequested()) {
        const int slice = std::min(left, kWaitSliceMs);
        m_inner.pumpWait(slice);
        left -= slice + 1;
        if (left < 0)
            return;
    }
}

Meter::Meter(bool simulate, bool trace, bool virtualTime, const MeterChoice &choice) : m_choice(choice)
{
    if (virtualTime)
        m_baseClock = std::make_unique<VirtualClock>();
    else
        m_baseClock = std::make_unique<SystemClock>();
    // Both wrappers sit between the session and the real parts, so the session's exchanges and its
    // waits both obey a stop.
    m_clock = std::make_unique<StoppableClock>(*m_baseClock);
    m_meter = std::make_unique<MeterDevice>(*m_clock, simulate, trace, nullptr, choice);
    m_device = std::make_unique<StoppableDevice>(m_meter->device());
    m_session = std::make_unique<MeterSession>(*m_device, *m_clock);
}

Meter::~Meter()
{
    // The link is closed before the lock goes.
    m_session.reset();
    // The session goes first because it holds references to the device and clock; the close goes
    // to the inner device even after a stop.
    m_device->closeDevice();
}

bool Meter::acquire(QString &error)
{
    if (!m_meter->faultScriptError().isEmpty()) {
        error = QStringLiteral("QX_SIM_FAULTS: ") + m_meter->faultScriptError();
        return false;
    }
    return true;
}

namespace {

// A meter that is there but refused: trying again within the second changes nothing.
bool refused(const OpenProblem &p) { return p.kind != OpenProblem::None && p.kind != OpenProblem::Absent; }

} // namespace

bool Meter::connect(bool liveState, QString &error)
{
    // At most three identity ticks, with a wait only between them. The loop ends early on a
    // connection, a stop, or an open problem other than None or Absent.
    for (int i = 0; i < kIdentityAttempts && !m_session->connected() && !stopRequested()
                    && !refused(m_meter->openProblem());
         ++i) {
        if (i > 0)
            m_clock->pumpWait(kPollIntervalDisconnectedMs);
        m_session->tick();
    }
    if (!m_session->connected()) {
        // Messages in order of precedence: a stop, then the open problem's own text, then the
        // serial number asked for, then the path, then the generic message.
        const QString why = describeOpenProblem(m_meter->openProblem());
        if (stopRequested())
            error = QStringLiteral("stopped");
        else if (!why.isEmpty())
            error = why;
        else if (!m_choice.serial.empty())
            error = QStringLiteral("no QX736 meter with serial number %1 answers").arg(QString::fromStdString(m_choice.serial));
        else if (!m_choice.path.empty())
            error = QStringLiteral("no QX736 meter answers at %1").arg(QString::fromStdString(m_choice.path));
        else
            error = QStringLiteral("no QX736 meter answers");
        return false;
    }
    if (!liveState)
        return true;
    bool updated = false;
    // The lambda captures a local by reference, so it is disconnected before this function
    // returns.
    const QMetaObject::Connection c =
        QObject::connect(m_session.get(), &MeterSession::liveStateUpdated, [&updated] { updated = true; });
    // Reads the status until liveStateUpdated fires. The loop stops if the session drops the
    // connection or a stop arrives.
    for (int i = 0; i < kStatusAttempts && !updated && m_session->connected() && !stopRequested(); ++i) {
        if (i > 0)
            m_clock->pumpWait(kPollIntervalConnectedMs);
        m_session->tick();
    }
    QObject::disconnect(c);
    if (!updated)
        error = stopRequested() ? QStringLiteral("stopped") : QStringLiteral("the meter does not send its live status");
    return updated;
}

// The link may have let the device go between exchanges: it is opened again to be asked.
QString Meter::serialNumber() { return readMeterSerial(*m_device); }

std::optional<MeterInfoTexts> Meter::information()
{
    SetupAnswers answers;
    MeterSetup setup(*m_session, answers);
    const SetupResult r = setup.readInformation();
    return r.ok() ? r.information : std::nullopt;
}

QString Meter::modelDigits() const
{
    const auto &reply = m_session->link().reply();
    // Reads three Latin-1 bytes at kIdentityModelAt from whatever reply the link last holds, so it
    // is meaningful only right after an identity exchange.
    return QString::fromLatin1(reinterpret_cast<const char *>(reply.data()) + kIdentityModelAt, 3);
}

} // namespace qx::cli
