// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterChoice.h"

#include <cstring>

namespace qx {

// An empty argument leaves both serial and path empty, so the choice reads as any().
MeterChoice MeterChoice::fromArgument(const QString &value)
{
    MeterChoice c;
    if (value.startsWith(QLatin1Char('/')))
        c.path = value.toStdString();
    else
        c.serial = value.toStdString();
    return c;
}

QString systemErrorText(int error)
{
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which may not be in the buffer.
    const char *text = strerror_r(error, buffer, sizeof buffer);
    QString s = QString::fromLocal8Bit(text ? text : "");
    // Only the first letter is lowered, and only when the second is lower-case. "Permission
    // denied" becomes "permission denied", while "I/O error" stays as it is because its second
    // character is '/'.
    if (!s.isEmpty() && s.size() > 1 && s[1].isLower())
        s[0] = s[0].toLower();
    return s;
}

QString describeOpenProblem(const OpenProblem &p)
{
    const QString path = QString::fromStdString(p.path);
    switch (p.kind) {
    case OpenProblem::NotPermitted:
        // arg(path, text) fills %1 and %2, and the chained arg(p.code) then fills the lowest
        // marker left, which is %3.
        return QStringLiteral("%1: %2 — the udev rule is not installed or not yet applied: replug the meter or "
                              "see README (code %3)")
            .arg(path, systemErrorText(p.systemError))
            .arg(p.code);
    case OpenProblem::Busy:
        // The pid is shown only when it is known, that is, above 0.
        return p.holderPid > 0 ? QStringLiteral("meter busy (held by pid %1)").arg(p.holderPid)
                               : QStringLiteral("meter busy (held by another program)");
    case OpenProblem::Failed:
        return QStringLiteral("%1: %2 (code %3)").arg(path, systemErrorText(p.systemError)).arg(p.code);
    // These kinds need no words, so they fall through to the empty string below.
    case OpenProblem::None:
    case OpenProblem::Absent:
        break;
    }
    return QString();
}

} // namespace qx
