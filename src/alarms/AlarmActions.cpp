// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmActions.h"

#include "core/DayCount.h"
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

// Wraps a field in double quotes only when it holds a comma, a double quote or a newline, doubling
// each inner quote, so `say "hi", ok` becomes `"say ""hi"", ok"`. Any other text passes through
// unchanged. The result is encoded as UTF-8.
QByteArray csvField(const QString &text)
{
    QString t = text;
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')))
        t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t.toUtf8();
}

// Converts the program's day-count time to a date-time in ISO 8601 form. The log and the command
// environment both use it, so their time texts match.
QString isoTime(double dayCount) { return fromDayCount(dayCount).toString(Qt::ISODate); }

} // namespace

// An empty data folder leaves the path empty, and appendLine then refuses every write.
AlarmLog::AlarmLog(const QString &dataFolder)
    : m_path(dataFolder.isEmpty() ? QString() : QDir(dataFolder).filePath(QStringLiteral("alarms.csv")))
{
}

bool AlarmLog::append(const AlarmNotice &n, QString *error)
{
    // The columns follow the header order. valueText(false) writes the number with a '.', so the
    // file does not depend on the user's locale. The event word never holds a comma, so it is not
    // quoted.
    QByteArray line = csvField(isoTime(n.event.time)) + ',' + csvField(n.channelText()) + ',' + csvField(n.ruleText()) + ',' +
                      csvField(n.valueText(false)) + ',' + (n.event.entered ? "alarm" : "normal") + '\n';
    return appendLine(line, error);
}

bool AlarmLog::appendAcknowledged(double time, QString *error)
{
    // An acknowledgement row has only the time and the event word; channel, rule and value stay
    // empty.
    return appendLine(csvField(isoTime(time)) + ",,,,acknowledged\n", error);
}

bool AlarmLog::appendLine(const QByteArray &line, QString *error)
{
    if (m_path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder");
        return false;
    }
    // Converts the path to the file system's 8-bit encoding for the POSIX calls below.
    const QByteArray name = QFile::encodeName(m_path);
    // O_APPEND and one write: the line lands whole at the end, whoever else appends.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error)
            *error = systemReason(errno);
        return false;
    }
    struct stat st {};
    QByteArray out;
    // The descriptor that was actually opened is checked, not the name, so a directory, FIFO or
    // device at the path is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    // Size zero means the file is new or empty, so the header goes into the same single write as
    // the first line.
    if (st.st_size == 0)
        out = "time,channel,rule,value,event\n";
    out += line;
    const ssize_t written = ::write(fd, out.constData(), std::size_t(out.size()));
    // errno is saved here because close may overwrite it.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    // A failing close also counts as failure. A negative result reports the system's reason; a
    // positive but short count reports "short write".
    if (written != ssize_t(out.size()) || !closed) {
        if (error)
            *error = written < 0 ? systemReason(writeErrno) : QStringLiteral("short write");
        return false;
    }
    return true;
}

// Copies `base` and adds the alarm's values, using the same texts as the log columns.
QProcessEnvironment alarmEnvironment(const AlarmNotice &n, const QProcessEnvironment &base)
{
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("QX736_EVENT"), n.event.entered ? QStringLiteral("alarm") : QStringLiteral("normal"));
    env.insert(QStringLiteral("QX736_CHANNEL"), n.channelText());
    env.insert(QStringLiteral("QX736_RULE"), n.ruleText());
    env.insert(QStringLiteral("QX736_VALUE"), n.valueText(false));
    env.insert(QStringLiteral("QX736_TIME"), isoTime(n.event.time));
    return env;
}

bool startAlarmCommand(const QString &command, const AlarmNotice &notice, QString *error)
{
    // A blank command yields no words and is refused.
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty command");
        return false;
    }
    QProcess p;
    // The first word is the program and the rest are its arguments. No shell runs them, so pipes,
    // redirections and wildcards have no effect.
    p.setProgram(words.takeFirst());
    p.setArguments(words);
    p.setProcessEnvironment(alarmEnvironment(notice));
    // The detached program reads nothing from this program's standard input.
    p.setStandardInputFile(QProcess::nullDevice());
    // The started program keeps running after `p` is destroyed on return. On failure, errorString
    // gives the reason.
    if (!p.startDetached()) {
        if (error)
            *error = p.errorString();
        return false;
    }
    return true;
}

} // namespace qx
