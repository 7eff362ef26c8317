// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The handful of HID calls the meter link needs, behind one small interface so that the
// report handling above it can be tested without a meter on the bus.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct hid_device_;

namespace qx {

// Used when the device's report descriptor cannot be read or makes no sense.
inline constexpr int kFallbackOutputReportLength = 64;
// No report of this meter link is longer; anything beyond is treated as nonsense.
inline constexpr int kMaxReportLength = 4096;

// One attached device as the enumeration finds it.
struct HidPort {
    std::string path;
    std::wstring serial;
};

// Why the last open failed.
struct HidOpenFailure {
    int systemError = 0;     // errno of what failed
    bool busy = false;       // another process holds the node's lock
    long long holderPid = 0; // that process, when the system tells
};

class HidTransport {
public:
    virtual ~HidTransport() = default;
    // Every attached device with these ids, in the system's order.
    virtual std::vector<HidPort> enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Opens the device at `path`, closing any device opened before.
    virtual bool open(const std::string &path) = 0;
    // Why the last open failed.
    virtual HidOpenFailure lastFailure() const { return {}; }
    // Closes the device. A lock taken on its node is kept: between two exchanges the meter
    // stays ours.
    virtual void close() = 0;
    // Closes the device and lets go of its node's lock.
    virtual void release() { close(); }
    // Data bytes of one output report of the open device, the report id byte not counted.
    virtual int outputLength() = 0;
    // Sends one output report, report id first. Returns the bytes written, or -1.
    virtual int write(const std::uint8_t *data, std::size_t length) = 0;
    // Waits up to `timeoutMs` for one input report. Returns the bytes read, 0 on
    // time-out, -1 on error (the device has gone).
    virtual int read(std::uint8_t *data, std::size_t capacity, int timeoutMs) = 0;
    // The USB serial number string of the open device.
    virtual bool serialNumber(std::wstring &text) = 0;
};

// The real thing: hidapi on the hidraw backend. Opening a node also takes an exclusive
// advisory lock (flock) on the node itself, as serial tools do: it is system-wide and per
// meter, so two users, or a user and a service, never talk to one meter at once. The lock
// is held from the first open of a node until another node is opened or the transport goes.
class HidapiTransport final : public HidTransport {
public:
    HidapiTransport();
    ~HidapiTransport() override;
    HidapiTransport(const HidapiTransport &) = delete;
    HidapiTransport &operator=(const HidapiTransport &) = delete;

    std::vector<HidPort> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    bool open(const std::string &path) override;
    HidOpenFailure lastFailure() const override { return m_failure; }
    void close() override;
    void release() override;
    int outputLength() override { return m_outputLength; }
    int write(const std::uint8_t *data, std::size_t length) override;
    int read(std::uint8_t *data, std::size_t capacity, int timeoutMs) override;
    bool serialNumber(std::wstring &text) override;

private:
    bool lockNode(const std::string &path);

    hid_device_ *m_device = nullptr;
    int m_outputLength = kFallbackOutputReportLength;
    int m_lockFd = -1;
    std::string m_lockPath;
    HidOpenFailure m_failure;
};

// The process holding a lock on the file (device `major`:`minor`, inode `inode`), as the
// kernel's lock table (/proc/locks) lists it; 0 when no whole line names it. Lines waiting
// for a lock ("->") are not holders.
long long lockHolderPid(std::string_view procLocks, unsigned major, unsigned minor, unsigned long long inode);

// Length in bytes of the longest output report a HID report descriptor declares (the
// report id byte not counted), or kFallbackOutputReportLength when the descriptor is
// truncated, corrupt or declares no output report. Reads nothing outside data[0, size).
int outputReportLength(const std::uint8_t *data, std::size_t size);

// Where sysfs exposes the report descriptor of a hidraw node ("/dev/hidraw3" →
// "/sys/class/hidraw/hidraw3/device/report_descriptor"); empty for any other path.
std::string hidrawDescriptorPath(std::string_view devicePath);

} // namespace qx
