// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temperature profile for the simulated meter, so an oven's heating, a door left open or
// a probe pulled out can be played in software: a small text file of points
//
//   # seconds  T1    T2    T3    T4
//   0          20    20    20    20
//   600        200   20    20    20      T1 ramps from 20 to 200 °C in ten minutes
//   600        200   20    ----  20      the same time again: a step (T3 loses its probe)
//   900        200   OL    ----  20      T2 over range from here on
//
// Between two points a value moves in a straight line; "----" (no reading) and "OL" (over
// range) hold from their point to the next one. After the last point everything stays.
// Times in seconds from the start, never going back; readings in °C.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace qx {

class SimProfile {
public:
    static constexpr qint64 kMaxFileSize = 1 << 20;
    static constexpr int kMaxPoints = 100'000;
    static constexpr double kMaxCelsius = 5000;

    enum class State : unsigned char { Value, NoReading, OverRange };
    struct Point {
        double seconds = 0;
        std::array<double, 4> celsius{};
        std::array<State, 4> state{};
    };
    struct Channel {
        double celsius = 0;
        State state = State::Value;
    };

    // The profile in `text`; empty with `error` ("line 3: …") when a line cannot be read.
    static std::optional<SimProfile> parse(const QByteArray &text, QString *error = nullptr);
    // The profile file at `path` (a regular file of at most kMaxFileSize bytes).
    static std::optional<SimProfile> load(const QString &path, QString *error = nullptr);

    const std::vector<Point> &points() const { return m_points; }
    // The four channels `seconds` after the start.
    std::array<Channel, 4> at(double seconds) const;

private:
    std::vector<Point> m_points; // never empty once parsed
};

} // namespace qx
