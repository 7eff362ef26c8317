// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temperature as the meter sends it, live and in its logger memory: a signed 16-bit count
// of tenths of a degree, high byte first. Both readers convert here, so the same two bytes
// give the same float live and downloaded.
#include <cstdint>

namespace qx {

// The count is scaled in double and rounded to float once: 0x0009 is 0.9f exactly as a
// float literal, where float(9) * 0.1f would be one float step above it.
constexpr float degreesFromTenths(std::int16_t tenths) { return float(tenths * 0.1); }

// The two bytes at `at`, high byte first.
constexpr float degreesFromTenthsAt(const std::uint8_t *at)
{
    return degreesFromTenths(std::int16_t(std::uint16_t(at[0] << 8 | at[1])));
}

} // namespace qx
