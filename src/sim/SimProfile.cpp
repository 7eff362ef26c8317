// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimProfile.h"

#include "core/FileErrors.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Writes "line N: why" into `error` only when the caller passed one, and returns false; parse
// ignores that result and returns nullopt itself right after.
bool fail(QString *error, int line, const QString &why)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(line).arg(why);
    return false;
}

bool readNumber(const QByteArray &word, double &out)
{
    bool ok = false;
    out = word.toDouble(&ok);
    return ok && std::isfinite(out);
}

} // namespace

std::optional<SimProfile> SimProfile::parse(const QByteArray &text, QString *error)
{
    SimProfile p;
    // Only '\n' splits lines; a '\r' left over from CRLF line ends is whitespace, and simplified()
    // below removes it.
    const QList<QByteArray> lines = text.split('\n');
    // Every line is counted, including blank and comment-only ones, so the number in a message is
    // the line's number in the file.
    int lineNo = 0;
    for (const QByteArray &raw : lines) {
        ++lineNo;
        QByteArray line = raw;
        // Everything from the first '#' on is dropped, so a comment may follow a point on the same
        // line.
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line.truncate(hash);
        // simplified() trims the line and folds runs of whitespace into single spaces, so
        // splitting on ' ' gives the words; a blank or comment-only line gives one empty word and
        // is skipped.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 1 && words[0].isEmpty())
            continue;
        // Words after the five are a comment.
        if (words.size() < 5) {
            fail(error, lineNo, QStringLiteral("a point is a time and four readings (T1 to T4)"));
            return std::nullopt;
        }
        Point pt;
        if (!readNumber(words[0], pt.seconds) || pt.seconds < 0 || pt.seconds > 1e9) {
            fail(error, lineNo, QStringLiteral("\"%1\" is no time in seconds").arg(QString::fromUtf8(words[0])));
            return std::nullopt;
        }
        // Equal times pass: two points at one time are a step, which at() resolves by taking the
        // later one.
        if (!p.m_points.empty() && pt.seconds < p.m_points.back().seconds) {
            fail(error, lineNo, QStringLiteral("the time goes back"));
            return std::nullopt;
        }
        // Words 1 to 4 are T1 to T4. "----" and "OL"/"ol" set only the state and leave that
        // channel's celsius at 0.
        for (int ch = 0; ch < 4; ++ch) {
            const QByteArray &w = words[ch + 1];
            const auto c = std::size_t(ch);
            if (w == "----")
                pt.state[c] = State::NoReading;
            else if (w == "OL" || w == "ol")
                pt.state[c] = State::OverRange;
            else if (!readNumber(w, pt.celsius[c]) || std::abs(pt.celsius[c]) > kMaxCelsius) {
                fail(error, lineNo, QStringLiteral("\"%1\" is no reading (a number of °C, ---- or OL)").arg(QString::fromUtf8(w)));
                return std::nullopt;
            }
        }
        // Checked before push_back, so kMaxPoints points are accepted and the line carrying point
        // kMaxPoints + 1 fails.
        if (int(p.m_points.size()) >= kMaxPoints) {
            fail(error, lineNo, QStringLiteral("more than %1 points").arg(kMaxPoints));
            return std::nullopt;
        }
        p.m_points.push_back(pt);
    }
    // A text of only blank and comment lines parses to no point and is refused, which keeps
    // m_points non-empty for every parsed profile.
    if (p.m_points.empty()) {
        if (error)
            *error = QStringLiteral("the profile has no point");
        return std::nullopt;
    }
    return p;
}

std::optional<SimProfile> SimProfile::load(const QString &path, QString *error)
{
    if (existsButNotRegularFile(path)) {
        if (error)
            *error = QStringLiteral("%1 is not a regular file").arg(path);
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // The size is checked before reading, and the read is capped at one byte past the limit and
    // checked again, because the bytes actually read can differ from f.size() for a file that
    // grows or reports no size.
    if (f.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("%1 is larger than a profile (1 MiB)").arg(path);
        return std::nullopt;
    }
    const QByteArray text = f.read(kMaxFileSize + 1);
    if (text.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("%1 is larger than a profile (1 MiB)").arg(path);
        return std::nullopt;
    }
    QString why;
    std::optional<SimProfile> p = parse(text, &why);
    if (!p && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return p;
}

std::array<SimProfile::Channel, 4> SimProfile::at(double seconds) const
{
    // Only a default-constructed profile has no points; it gives four channels of 0 °C in
    // State::Value.
    std::array<Channel, 4> out{};
    if (m_points.empty())
        return out;
    // The last point at or before `seconds` (of several at one time, the last: a step).
    const auto next = std::upper_bound(m_points.begin(), m_points.end(), seconds,
                                       [](double s, const Point &p) { return s < p.seconds; });
    // `seconds` lies before the first point, for example a negative time, so the first point's
    // values and states hold.
    if (next == m_points.begin()) {
        for (std::size_t c = 0; c < 4; ++c)
            out[c] = Channel{m_points.front().celsius[c], m_points.front().state[c]};
        return out;
    }
    const Point &a = *(next - 1);
    for (std::size_t c = 0; c < 4; ++c) {
        out[c] = Channel{a.celsius[c], a.state[c]};
        // Interpolation needs a value at both ends; a "----" or "OL" at either end holds a's entry
        // until the next point, and past the last point (next == end) the last point's entries
        // stay.
        if (next == m_points.end() || a.state[c] != State::Value || next->state[c] != State::Value)
            continue;
        // Example: a at 0 s with 20 °C, next at 600 s with 200 °C, seconds = 300 gives 20 + 180 ×
        // 300 / 600 = 110 °C.
        const double span = next->seconds - a.seconds;
        if (span > 0)
            out[c].celsius = a.celsius[c] + (next->celsius[c] - a.celsius[c]) * (seconds - a.seconds) / span;
    }
    return out;
}

} // namespace qx
