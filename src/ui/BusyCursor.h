// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hourglass over the whole program while an exchange with the meter runs. Turned on
// once however often it is asked, and given back when its owner goes, so a window closed
// in the middle of an exchange never leaves the hourglass behind.

namespace qx {

class BusyCursor {
public:
    BusyCursor() = default;
    ~BusyCursor() { set(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void set(bool busy);

private:
    bool m_busy = false;
};

} // namespace qx
