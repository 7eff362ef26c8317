// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a long operation shows how far it is and learns that the user cancelled: the
// hourglass while it waits on something it cannot count, then the steps done of a total.
// A progress window, the command line's bar, a setup window or a test stands behind it.
#include <QElapsedTimer>
#include <functional>
#include <utility>

namespace qx {

// How often a loop that could report after every step does, so that a window can redraw
// its counter and take the "Annuler" click.
inline constexpr int kProgressIntervalMs = 20;

class Progress {
public:
    virtual ~Progress() = default;
    // The hourglass on or off.
    virtual void busy(bool on) { (void)on; }
    // The steps are counted from here: `total` of them (0 when unknown).
    virtual void begin(int total) { (void)total; }
    // `done` steps so far; false when the user cancelled.
    virtual bool step(int done)
    {
        (void)done;
        return true;
    }
    // The count is over (only after begin): what showed it goes.
    virtual void end() {}

    // 0: after every step.
    int intervalMs = kProgressIntervalMs;
};

// A progress told only the steps, by a function: its window was set up before the count.
class StepProgress final : public Progress {
public:
    explicit StepProgress(std::function<bool(int done)> step) : m_step(std::move(step)) {}
    bool step(int done) override { return m_step(done); }

private:
    std::function<bool(int done)> m_step;
};

// Tells a Progress of the steps no more often than its interval; without one it never
// cancels. The first step is always told.
class ProgressPacer {
public:
    explicit ProgressPacer(Progress *progress) : m_progress(progress) { m_clock.start(); }

    // True to go on.
    bool proceed(int done)
    {
        if (!m_progress)
            return true;
        if (m_reported && m_clock.elapsed() < m_progress->intervalMs)
            return true;
        m_reported = true;
        m_clock.restart();
        return m_progress->step(done);
    }

private:
    Progress *m_progress;
    QElapsedTimer m_clock;
    bool m_reported = false;
};

} // namespace qx
