#pragma once
// Keeps a second program off the meter on USB. Whoever talks to the real meter holds one
// lock file, the same name for every program of the user: the program while it polls, the
// command-line tool while it runs a command. Without it their reports would interleave
// and both would read each other's replies. The simulated meter lives inside its process
// and needs no lock.
#include "meter/DeviceAccess.h"

#include <QString>
#include <memory>

class QLockFile;

namespace qx {

class MeterLock {
public:
    // $QX736_METER_LOCK when set (a test's own lock), else "qx736-meter.lock" in the
    // user's runtime folder.
    static QString defaultPath();

    explicit MeterLock(QString path = defaultPath());
    ~MeterLock();
    MeterLock(const MeterLock &) = delete;
    MeterLock &operator=(const MeterLock &) = delete;

    // Takes the lock without waiting; true when this process holds it, also from before.
    // A lock left by a process that has ended is taken over.
    bool tryLock();
    bool isLocked() const;
    void unlock();
    // The process holding the lock, as its file tells; 0 when not known.
    qint64 holderPid() const;
    // The computer that process runs on, as the file tells; empty when not known.
    QString holderHost() const;
    // After a tryLock that failed: true when the lock file could not even be made (no
    // holder), with the system's reason in words.
    bool unusable() const;
    QString reason() const { return m_reason; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
    QString m_reason;
};

// The meter behind the lock: an open first takes the lock, and while another program
// holds it every open fails with kBusy and the meter is not touched. Once the meter has
// opened, the lock is kept until the object goes: between exchanges the meter is closed
// but still ours. An open that finds no meter gives a lock it took back.
class LockedDeviceAccess final : public ForwardingDeviceAccess {
public:
    static constexpr int kBusy = 8;

    // Neither is owned.
    LockedDeviceAccess(DeviceAccess &inner, MeterLock &lock) : ForwardingDeviceAccess(inner), m_lock(lock) {}

    int openDevice(std::uint16_t vendorId, std::uint16_t productId) override;

private:
    MeterLock &m_lock;
};

} // namespace qx
