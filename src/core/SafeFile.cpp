// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFile.h"

#include "FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qx {

namespace {

// Pieces smaller than this are gathered before they go to the disk.
constexpr qsizetype kBufferBytes = 64 * 1024;

// The fault of the innermost ScopedWriteFault alive on this thread, or null; every SafeFile on the
// thread looks at it on each disk write, before fsync and before the rename.
thread_local const WriteFault *t_fault = nullptr;

// The system's reason as the failed call left it; Qt's text only when the system gave
// none, since Qt says "Unknown error" where it lost the reason.
QString reasonOf(const QFileDevice &file, int savedErrno)
{
    if (savedErrno != 0)
        return systemReason(savedErrno);
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty())
        return file.errorString();
    // With neither a system reason nor Qt's, an input/output error is named rather than an empty
    // reason.
    return systemReason(EIO);
}

// The temporary file is the name plus a dot and six characters.
bool temporaryNameTooLong(const QString &path)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    const long max = ::pathconf(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), _PC_NAME_MAX);
    // The dot and six characters add seven bytes to the name; a pathconf result of -1 (no limit
    // known, or failure) never counts as too long.
    return max > 0 && name.size() + 7 > max;
}

} // namespace

// Disk writes are counted from 1. "short:3" halves the third write and refuses the fourth and all
// after it as a full disk; "nospace:3" refuses the third and all after it.
WriteFault::Kind SafeFile::faultAt(int write) const
{
    if (!faulty(t_fault ? t_fault->kind : WriteFault::None))
        return WriteFault::None;
    switch (t_fault->kind) {
    case WriteFault::ShortWrite:
        if (write == t_fault->atWrite)
            return WriteFault::ShortWrite;
        return write > t_fault->atWrite ? WriteFault::NoSpace : WriteFault::None;
    case WriteFault::NoSpace:
        return write >= t_fault->atWrite ? WriteFault::NoSpace : WriteFault::None;
    default:
        return WriteFault::None;
    }
}

// Only a fault of this kind that names no file, or names this file's own name.
bool SafeFile::faulty(WriteFault::Kind kind) const
{
    return t_fault && t_fault->kind == kind && kind != WriteFault::None
           && (t_fault->fileName.isEmpty() || QFileInfo(m_path).fileName() == t_fault->fileName);
}

QString systemReason(int errnoValue) { return qt_error_string(errnoValue); }

// Goes round again after EINTR and after partial writes; a write of zero bytes, or a failure
// without errno, counts as ENOSPC. Returns 0 or that errno, and *written tells how many bytes went
// out either way.
int writeAll(int fd, const char *data, qint64 size, qint64 *written)
{
    qint64 done = 0;
    int error = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 && errno != 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (written)
        *written = done;
    return error;
}

// Text such as "short:3:data.csv": the kind, the write number (1 when absent) and a file name that
// may itself hold colons. A count that is no number or below 1, or an unknown kind, gives the
// empty fault; sync and rename ignore the count.
WriteFault writeFaultFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = true;
    const int at = parts.size() > 1 ? parts[1].toInt(&ok) : 1;
    if (!ok || at < 1)
        return {};
    const QString name = parts.size() > 2 ? parts.mid(2).join(QLatin1Char(':')) : QString();
    if (parts[0] == QLatin1String("short"))
        return {WriteFault::ShortWrite, at, name};
    if (parts[0] == QLatin1String("nospace"))
        return {WriteFault::NoSpace, at, name};
    if (parts[0] == QLatin1String("sync"))
        return {WriteFault::FailingSync, 1, name};
    if (parts[0] == QLatin1String("rename"))
        return {WriteFault::FailingRename, 1, name};
    return {};
}

// Faults nest: each scope puts back the one before it, so they must end in reverse order of their
// making.
ScopedWriteFault::ScopedWriteFault(WriteFault fault) : m_fault(fault), m_previous(t_fault) { t_fault = &m_fault; }

ScopedWriteFault::~ScopedWriteFault() { t_fault = m_previous; }

SafeFile::SafeFile(const QString &path) : m_path(path), m_file(path) {}

SafeFile::~SafeFile()
{
    if (isOpen())
        cancel();
}

// Each open starts over with no reason, an empty buffer and no disk writes counted; only
// WriteOnly, with or without Truncate, is accepted.
bool SafeFile::open(OpenMode mode)
{
    m_reason.clear();
    m_openFailed = false;
    m_buffer.clear();
    m_diskWrites = 0;
    if ((mode & ~QIODevice::Truncate) != QIODevice::WriteOnly) {
        m_openFailed = true;
        fail(systemReason(EINVAL));
        return false;
    }
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int saved = errno;
        m_openFailed = true;
        // Qt says nothing useful when the temporary name is longer than the folder allows.
        fail(saved == 0 && temporaryNameTooLong(m_path) ? systemReason(ENAMETOOLONG) : reasonOf(m_file, saved));
        return false;
    }
    // The device itself is unbuffered, so each write() reaches writeData at once and m_buffer is
    // the only gathering.
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 SafeFile::readData(char *, qint64) { return -1; }

qint64 SafeFile::writeData(const char *data, qint64 size)
{
    if (failed())
        return -1;
    // A large piece goes out as it is, without a copy.
    if (m_buffer.isEmpty() && size >= kBufferBytes)
        return diskWrite(data, size) ? size : -1;
    // Pieces of 40 KiB and then 30 KiB: the first is held, the second brings the buffer to 70 KiB,
    // and both go out in one disk write.
    m_buffer.append(data, size);
    if (m_buffer.size() >= kBufferBytes && !flushBuffer())
        return -1;
    return size;
}

bool SafeFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return true;
    // The buffer is emptied even when the write fails; the failure is kept, and writeData refuses
    // everything after it.
    const bool written = diskWrite(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return written;
}

bool SafeFile::diskWrite(const char *data, qint64 size)
{
    // A short write is followed by another for the rest: the disk says why it stopped.
    while (size > 0) {
        const WriteFault::Kind fault = faultAt(++m_diskWrites);
        if (fault == WriteFault::NoSpace) {
            fail(systemReason(ENOSPC));
            return false;
        }
        // A short-write fault asks for half of what is left, at least one byte, so the loop comes
        // round again for the rest.
        const qint64 asked = fault == WriteFault::ShortWrite ? std::max<qint64>(size / 2, 1) : size;
        errno = 0;
        const qint64 n = m_file.write(data, asked);
        if (n <= 0) {
            // Zero bytes taken with no errno set reads as a full disk.
            fail(n < 0 || errno != 0 ? reasonOf(m_file, errno) : systemReason(ENOSPC));
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool SafeFile::commit()
{
    if (!isOpen())
        return false;
    const auto failAndCancel = [&](const QString &reason) {
        fail(reason);
        cancel();
        return false;
    };
    // Bytes still gathered must reach the file before the flush and fsync below, or the committed
    // file would lack them.
    if (failed() || !flushBuffer()) {
        cancel();
        return false;
    }
    errno = 0;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return failAndCancel(reasonOf(m_file, errno));
    if (faulty(WriteFault::FailingSync))
        return failAndCancel(systemReason(EIO));
    if (::fsync(m_file.handle()) != 0)
        return failAndCancel(systemReason(errno));
    if (faulty(WriteFault::FailingRename))
        return failAndCancel(systemReason(EACCES));
    errno = 0;
    // Everything before this step cancels on failure, which drops the temporary file; errno is
    // saved at once, before another call can change it.
    if (!m_file.commit()) {
        const int saved = errno;
        fail(reasonOf(m_file, saved));
        QIODevice::close();
        return false;
    }
    QIODevice::close();
    // The new name is kept by the folder; a folder that cannot be synced keeps it anyway
    // on any file system that journals its metadata.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeFile::cancel()
{
    // A second call after the file and device are closed only clears the buffer.
    m_buffer.clear();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit(); // refused after the cancel: the temporary file goes now
    }
    if (isOpen())
        QIODevice::close();
}

void SafeFile::fail(const QString &reason)
{
    // The first reason is kept: a cancel or a later failure cannot replace what went wrong first.
    if (m_reason.isEmpty())
        m_reason = reason;
    setErrorString(m_reason);
}

QString SafeFile::message() const
{
    // A failure while opening reads as the file not being created; any later one as it not being
    // written.
    return m_openFailed ? filesText::cannotCreate(m_path, m_reason) : filesText::cannotWrite(m_path, m_reason);
}

bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    SafeFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The result is not checked here: a failed write is kept, and commit then refuses and
        // cancels.
        file.write(bytes);
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.message();
    return false;
}

} // namespace qx
