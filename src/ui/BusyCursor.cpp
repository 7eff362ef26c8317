// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyCursor.h"

#include <QApplication>

namespace qx {

// Qt stacks override cursors, so only a real change pushes or pops one and each push gets exactly
// one pop.
void BusyCursor::set(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace qx
