// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidDeviceAccess.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qx {

// The report buffer holds the largest allowed report plus its id byte, so any report length the
// device declares fits without reallocation.
HidDeviceAccess::HidDeviceAccess(HidTransport &transport, MeterChoice choice)
    : m_transport(transport), m_choice(std::move(choice))
    , m_report(std::size_t(kMaxReportLength) + 1)
{
}

HidDeviceAccess::~HidDeviceAccess()
{
    // Closing here goes through the transport's close, which keeps any node lock the transport
    // took.
    closeDevice();
}

int HidDeviceAccess::openDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    // Zero ids would make the enumeration match any HID device.
    if (vendorId == 0 || productId == 0)
        return InvalidArgument;
    // A repeated open for the same ids while open returns Ok at once. This skips enumeration and
    // keeps per-exchange opens cheap.
    if (m_open && vendorId == m_vendorId && productId == m_productId)
        return Ok;
    closeDevice();

    const HidPort port = choose(vendorId, productId);
    if (port.path.empty()) {
        m_problem = {OpenProblem::Absent, {}, 0, 0, NotFound};
        return NotFound;
    }
    if (!m_transport.open(port.path)) {
        const HidOpenFailure f = m_transport.lastFailure();
        // The problem starts as a generic failure. Busy is checked before errno, so a held lock
        // wins over any system error. For example, EACCES without busy gives NotPermitted (10).
        OpenProblem p{OpenProblem::Failed, port.path, f.systemError, f.holderPid, OpenFailed};
        if (f.busy) {
            p.kind = OpenProblem::Busy;
            p.code = Busy;
        } else if (f.systemError == EACCES || f.systemError == EPERM) {
            p.kind = OpenProblem::NotPermitted;
            p.code = NotPermitted;
        } else if (f.systemError == ENOENT || f.systemError == ENODEV || f.systemError == ENXIO) {
            // Gone between the enumeration and the open, or a node named that is not there.
            p.kind = OpenProblem::Absent;
            p.code = NotFound;
        }
        m_problem = p;
        return p.code;
    }
    // A successful open clears the previous problem, so openProblem only ever describes the latest
    // failure.
    m_problem = {};
    m_path = port.path;
    m_serial = port.serial;
    // A user-named node comes back from choose without a serial, so the opened device is asked. If
    // that fails, the serial stays empty.
    if (m_serial.empty())
        m_transport.serialNumber(m_serial);
    m_open = true;
    m_vendorId = vendorId;
    m_productId = productId;
    const int length = m_transport.outputLength();
    // A declared length of 0, a negative one or one above kMaxReportLength (for example 5000)
    // falls back to 64.
    m_reportLength = length > 0 && length <= kMaxReportLength ? length : kFallbackOutputReportLength;
    return Ok;
}

HidPort HidDeviceAccess::choose(std::uint16_t vendorId, std::uint16_t productId)
{
    // A node named by the user is taken as it is: the system says whether it can be had.
    if (!m_choice.path.empty())
        return {m_choice.path, {}};
    for (HidPort &port : m_transport.enumerate(vendorId, productId)) {
        // The chosen serial is turned into a wide string to compare with the enumeration's. The
        // first match in the system's order wins; with no serial chosen, the first port wins.
        if (m_choice.serial.empty() || QString::fromStdString(m_choice.serial).toStdWString() == port.serial)
            return port;
    }
    return {};
}

int HidDeviceAccess::setTimeouts(int readMs, int writeMs)
{
    // A negative wait would block for ever on a silent meter.
    if (readMs < 0 || writeMs < 0 || readMs > kMaxTimeoutMs || writeMs > kMaxTimeoutMs)
        return InvalidArgument;
    m_readMs = readMs;
    m_writeMs = writeMs;
    return Ok;
}

int HidDeviceAccess::writeCommand(int length, const std::uint8_t *bytes)
{
    return send(length, bytes);
}

int HidDeviceAccess::writeData(int length, const std::uint8_t *bytes)
{
    return send(length, bytes);
}

int HidDeviceAccess::send(int length, const std::uint8_t *bytes)
{
    if (!bytes || length <= 0 || length > kMaxReportLength)
        return InvalidArgument;
    if (!m_open)
        return NotOpen;

    const std::size_t reportSize = std::size_t(m_reportLength) + 1;
    // Each report is zeroed before the chunk is copied, so the padding never carries bytes from
    // the previous chunk. For example, 100 bytes with a report length of 64 go out as two 65-byte
    // reports: bytes 0–63, then bytes 64–99 followed by 28 zeros.
    for (int sent = 0; sent < length;) {
        const int chunk = std::min(length - sent, m_reportLength);
        std::fill(m_report.begin(), m_report.begin() + reportSize, std::uint8_t(0));
        std::memcpy(m_report.data() + 1, bytes + sent, std::size_t(chunk));
        const int written = m_transport.write(m_report.data(), reportSize);
        // A negative result means the device is gone. Dropping it makes the next open look for the
        // meter again. A short write fails but leaves the device open.
        if (written < 0) {
            drop();
            return WriteFailed;
        }
        if (std::size_t(written) != reportSize)
            return WriteFailed;
        sent += chunk;
    }
    return Ok;
}

int HidDeviceAccess::readReply(int length, std::uint8_t *buffer)
{
    if (!buffer || length <= 0 || length > kMaxReportLength)
        return InvalidArgument;
    if (!m_open)
        return NotOpen;

    // Each report's bytes are copied from the start of the buffer, and only up to what is still
    // missing. For example, wanting 10 bytes from a 64-byte report takes 10. On a timeout, bytes
    // already gathered stay in `buffer`.
    for (int got = 0; got < length;) {
        const int n = m_transport.read(m_report.data(), m_report.size(), m_readMs);
        if (n < 0) {
            drop();
            return ReadFailed;
        }
        if (n == 0)
            return TimedOut;
        const int take = std::min({n, length - got, int(m_report.size())});
        std::memcpy(buffer + got, m_report.data(), std::size_t(take));
        got += take;
    }
    return Ok;
}

int HidDeviceAccess::closeDevice()
{
    // Closing an already closed device is a no-op that still returns Ok.
    if (m_open)
        drop();
    return Ok;
}

void HidDeviceAccess::drop()
{
    // Path and serial are kept after a drop; only the report length goes back to the fallback
    // until the next open.
    m_transport.close();
    m_open = false;
    m_reportLength = kFallbackOutputReportLength;
}

int HidDeviceAccess::readSerialNumber(int index, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return InvalidArgument;
    // The buffer is emptied before the remaining checks, so every later failure leaves an empty
    // string.
    buffer[0] = '\0';
    if (index != 0)
        return InvalidArgument;
    if (!m_open)
        return NotOpen;

    std::wstring text;
    if (!m_transport.serialNumber(text))
        return NoSerialNumber;
    // One byte is kept for the terminator, and copying stops early at an embedded L'\0'. For
    // example, size 8 and serial "ABCDEFGHIJ" give "ABCDEFG". A character above 0xFF becomes '?'.
    const std::size_t count = std::min(text.size(), std::size_t(size) - 1);
    std::size_t i = 0;
    for (; i < count && text[i] != L'\0'; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        buffer[i] = static_cast<char>(c <= 0xFF ? c : '?');
    }
    buffer[i] = '\0';
    return Ok;
}

} // namespace qx
