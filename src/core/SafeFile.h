// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way a file of the program is written. Bytes go to a temporary file beside the
// named one; commit() checks every write and the last flush, asks the disk to keep the
// bytes, then puts the file in place. On any failure the temporary file goes, an existing
// file under the name stays as it was, and reason() gives the system's words for what
// went wrong ("No space left on device"). A caller marks something saved, forgets a
// journal or exits with success only after commit() returned true.
//
// It is a QIODevice, so an image or a PDF writer can write to it as to any file:
//
//     SafeFile file(path);
//     if (!file.open(QIODevice::WriteOnly)) return report(file.message());
//     file.write(bytes);            // a failure here is kept and told by commit()
//     if (!file.commit()) return report(file.message());
//
// saveWholeFile() does the same for bytes already in memory.
#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

namespace qx {

// What the tests make the disk do to every SafeFile of this thread while a
// ScopedWriteFault lives.
struct WriteFault {
    enum Kind {
        None,
        ShortWrite,    // write n puts half of its bytes on the disk, the next finds it full
        NoSpace,       // write n finds the disk full (ENOSPC)
        FailingSync,   // the disk cannot keep the written bytes (EIO)
        FailingRename, // the temporary file cannot replace the named one (EACCES)
    };
    Kind kind = None;
    int atWrite = 1;  // ShortWrite and NoSpace: which write to the disk, from 1
    QString fileName; // only the files of this name; every file when empty
};

// "short:N", "nospace:N", "sync" or "rename", each optionally followed by ":NAME" (N
// being 1 for the last two); None for anything else.
WriteFault writeFaultFromText(const QString &text);

class ScopedWriteFault {
public:
    explicit ScopedWriteFault(WriteFault fault);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault &) = delete;
    ScopedWriteFault &operator=(const ScopedWriteFault &) = delete;

private:
    WriteFault m_fault;
    const WriteFault *m_previous;
};

class SafeFile final : public QIODevice {
public:
    explicit SafeFile(const QString &path);
    ~SafeFile() override; // what was not committed is thrown away

    // Only QIODevice::WriteOnly (a Text flag is refused: the bytes are written as given).
    bool open(OpenMode mode) override;
    // True once the whole file is on the disk under its name.
    bool commit();
    // Throws the temporary file away; the named file stays as it was.
    void cancel();

    const QString &path() const { return m_path; }
    bool failed() const { return !m_reason.isEmpty(); }
    // The system's reason of the first failure, in the user's language where Qt has it.
    const QString &reason() const { return m_reason; }
    // The message for the user: the file (in the platform's notation) and the reason.
    QString message() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool faulty(WriteFault::Kind kind) const;
    WriteFault::Kind faultAt(int write) const;
    bool flushBuffer();
    bool diskWrite(const char *data, qint64 size);
    void fail(const QString &reason);

    QString m_path;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_reason;
    bool m_openFailed = false;
    int m_diskWrites = 0;
};

// The whole of `bytes` as the file `path`; false with the user's message in `error`.
bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The system's words for an errno value, in the user's language where Qt has them.
QString systemReason(int errnoValue);

// The whole of `size` bytes to the descriptor `fd`, through interruptions: 0, or the errno
// of what stopped it (ENOSPC for a write the system cut short without saying why). How
// much went in before that is in `written`, for a caller that takes it back.
int writeAll(int fd, const char *data, qint64 size, qint64 *written = nullptr);

} // namespace qx
