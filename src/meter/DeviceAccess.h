// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one door to the meter: every byte to and from the thermometer passes here.
// Each call returns 0 on success and anything else on failure; there is no handle,
// at most one meter is open at a time.
#include <QString>
#include <cstdint>

namespace qx {

inline constexpr std::uint16_t kMeterVendorId = 0x04D9;
inline constexpr std::uint16_t kMeterProductId = 0xE000;

class DeviceAccess {
public:
    virtual ~DeviceAccess() = default;
    // Opens the meter; succeeds again when it is still open from an earlier exchange.
    virtual int openDevice(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual int setTimeouts(int readMs, int writeMs) = 0;
    // A 7-byte command report.
    virtual int writeCommand(int length, const std::uint8_t *bytes) = 0;
    // A 32-byte data block that follows a command report.
    virtual int writeData(int length, const std::uint8_t *bytes) = 0;
    virtual int completeWrite() = 0;
    // Reads exactly `length` bytes (32, 36 or 64); on failure the buffer is not to be used.
    virtual int readReply(int length, std::uint8_t *buffer) = 0;
    virtual int closeDevice() = 0;
    // Leaves the serial number as zero-terminated 8-bit text in `buffer`.
    virtual int readSerialNumber(int index, char *buffer, int size) = 0;
};

// A door in front of another one: every call goes on to the inner door as it is, so a
// wrapper (tracing, the meter lock, a stop request) overrides only the calls it changes.
class ForwardingDeviceAccess : public DeviceAccess {
public:
    // `inner` is not owned.
    explicit ForwardingDeviceAccess(DeviceAccess &inner) : m_inner(inner) {}

    int openDevice(std::uint16_t vendorId, std::uint16_t productId) override
    {
        return m_inner.openDevice(vendorId, productId);
    }
    int setTimeouts(int readMs, int writeMs) override { return m_inner.setTimeouts(readMs, writeMs); }
    int writeCommand(int length, const std::uint8_t *bytes) override { return m_inner.writeCommand(length, bytes); }
    int writeData(int length, const std::uint8_t *bytes) override { return m_inner.writeData(length, bytes); }
    int completeWrite() override { return m_inner.completeWrite(); }
    int readReply(int length, std::uint8_t *buffer) override { return m_inner.readReply(length, buffer); }
    int closeDevice() override { return m_inner.closeDevice(); }
    int readSerialNumber(int index, char *buffer, int size) override
    {
        return m_inner.readSerialNumber(index, buffer, size);
    }

protected:
    DeviceAccess &inner() { return m_inner; }

private:
    DeviceAccess &m_inner;
};

// The meter's USB serial number string; empty when it cannot be read. Opens the device
// first (an open while open is harmless) and leaves it open.
inline QString readMeterSerial(DeviceAccess &device)
{
    char serial[64] = {};
    if (device.openDevice(kMeterVendorId, kMeterProductId) != 0 || device.readSerialNumber(0, serial, int(sizeof serial)) != 0)
        return QString();
    return QString::fromLatin1(serial, qsizetype(qstrnlen(serial, sizeof serial)));
}

} // namespace qx
