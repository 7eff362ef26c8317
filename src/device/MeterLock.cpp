/*
 * Wraps a QLockFile as the one lock every program of the user takes before using the real meter,
 * and LockedDeviceAccess takes that lock in front of each open it passes on to the inner access.
 * tryLock takes the lock without waiting and sorts a failure into two cases. When another holder
 * has it, the reason stays empty. When the file itself cannot be used, a reason is set and
 * unusable() turns true. holderPid and holderHost read what the lock file records about its
 * holder.
 */
#include "MeterLock.h"

#include "core/SafeFile.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>

namespace qx {

QString MeterLock::defaultPath()
{
    // A set variable wins outright, so a test can point every program at its own lock.
    const QString custom = qEnvironmentVariable("QX736_METER_LOCK");
    if (!custom.isEmpty())
        return custom;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder, the lock falls back to the temp folder.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/qx736-meter.lock");
}

MeterLock::MeterLock(QString path) : m_path(std::move(path)), m_file(std::make_unique<QLockFile>(m_path))
{
    // A program polls for hours: only a holder that has ended makes the lock stale, never
    // its age.
    m_file->setStaleLockTime(0);
}

MeterLock::~MeterLock() = default;

bool MeterLock::tryLock()
{
    m_reason.clear();
    // A lock this process already holds is reported as held without touching the file again.
    if (m_file->isLocked())
        return true;
    // errno is cleared first and saved straight after the attempt, so the reason reflects this
    // attempt only and not an older value or a later Qt call.
    errno = 0;
    if (m_file->tryLock(0))
        return true;
    const int saved = errno;
    // LockFailedError means someone else holds the lock, so m_reason stays empty and unusable()
    // stays false. Any other error is an unusable file, reported as the saved errno, or EIO when
    // none was set.
    if (m_file->error() == QLockFile::PermissionError)
        m_reason = systemReason(EACCES);
    else if (m_file->error() != QLockFile::LockFailedError)
        m_reason = systemReason(saved != 0 ? saved : EIO);
    return false;
}

bool MeterLock::unusable() const { return !m_reason.isEmpty(); }

QString MeterLock::holderHost() const
{
    qint64 pid = 0;
    QString host, application;
    // If the lock file cannot be read, nothing is known about the holder.
    if (!m_file->getLockInfo(&pid, &host, &application))
        return {};
    return host;
}

bool MeterLock::isLocked() const { return m_file->isLocked(); }

void MeterLock::unlock() { m_file->unlock(); }

qint64 MeterLock::holderPid() const
{
    qint64 pid = 0;
    QString host, application;
    if (!m_file->getLockInfo(&pid, &host, &application))
        return 0;
    return pid;
}

int LockedDeviceAccess::openDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    // held records whether the lock predates this call. Only a lock taken here is given back on
    // failure, so a failed reopen keeps a lock won earlier.
    const bool held = m_lock.isLocked();
    if (!held && !m_lock.tryLock())
        return kBusy;
    const int result = inner().openDevice(vendorId, productId);
    // No meter to be had: nothing to keep another program off.
    if (result != 0 && !held)
        m_lock.unlock();
    return result;
}

} // namespace qx
