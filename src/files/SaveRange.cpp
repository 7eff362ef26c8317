// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveRange.h"

#include <algorithm>
#include <cstdlib>

namespace qx {

namespace {

// Blanks around the number are allowed; a text beyond int's range or holding other characters
// fails, and `value` is then left as it was.
bool readInteger(const QString &text, qint64 &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = std::llabs(qint64(v)); // −2147483648 too
    return ok;
}

} // namespace

RangeChoice resolveRange(bool all, const QString &fromText, const QString &toText, int n)
{
    RangeChoice choice;
    // A negative count acts as 0, so `all` then gives the empty range 1 to 0.
    n = std::max(n, 0);
    if (all) {
        choice.valid = true;
        choice.range = {1, n};
        return choice;
    }
    qint64 from = 0, to = 0;
    if (!readInteger(fromText, from) || !readInteger(toText, to))
        return choice;
    if (to < from)
        std::swap(from, to);
    // With n = 10, "12" and "-3" read as 12 and 3, are swapped to 3..12, and the end is cut to
    // give 3..10.
    to = std::min<qint64>(to, n);
    if (from == 0)
        from = 1;
    choice.valid = true;
    // A start past the end stays past it: the range is empty.
    choice.range = {int(std::min<qint64>(from, qint64(n) + 1)), int(to)};
    return choice;
}

} // namespace qx
