// SPDX-License-Identifier: GPL-3.0-or-later
// A meter whose every reply comes from the fuzzer's bytes: one control byte (bit 0: the read
// fails), then the reply itself. Shared by the fuzz targets that drive exchanges.
#pragma once

#include "meter/DeviceAccess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qx::fuzz {

class ReplayedMeter final : public DeviceAccess {
public:
    ReplayedMeter(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    int openDevice(std::uint16_t, std::uint16_t) override { return 0; }
    int setTimeouts(int, int) override { return 0; }
    int writeCommand(int, const std::uint8_t *) override { return 0; }
    int writeData(int, const std::uint8_t *) override { return 0; }
    int completeWrite() override { return 0; }
    int closeDevice() override { return 0; }
    int readSerialNumber(int, char *buffer, int size) override
    {
        // Whatever the meter says, not always terminated.
        for (int i = 0; i < size; ++i)
            buffer[i] = m_pos + std::size_t(i) < m_size ? char(m_data[m_pos + std::size_t(i)]) : 'x';
        return 0;
    }
    int readReply(int length, std::uint8_t *buffer) override
    {
        if (m_pos >= m_size)
            return -1;
        const bool fail = m_data[m_pos++] & 1;
        // Exactly `length` bytes on the heap, so ASan sees a read past the reply.
        std::vector<std::uint8_t> reply(std::size_t(length), 0);
        const std::size_t n = std::min(m_size - m_pos, std::size_t(length));
        std::memcpy(reply.data(), m_data + m_pos, n);
        m_pos += n;
        if (fail)
            return -1;
        std::memcpy(buffer, reply.data(), reply.size());
        return 0;
    }
    bool exhausted() const { return m_pos >= m_size; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace qx::fuzz
