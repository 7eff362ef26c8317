// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidTransport.h"

#include <hidapi.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qx {

namespace {

bool hidapiReady()
{
    static const bool ready = hid_init() == 0;
    return ready;
}

// The kernel refuses descriptors beyond these bounds, so a descriptor that exceeds them
// did not come from a working device.
constexpr std::uint32_t kMaxReportSizeBits = 256;
constexpr std::uint32_t kMaxReportCount = 12288;
constexpr int kGlobalStackDepth = 4;
// sysfs never serves a longer descriptor.
constexpr std::size_t kMaxDescriptorSize = 4096;
// More of the lock table than any machine holds; what lies beyond is not looked at.
constexpr std::size_t kMaxLockTableSize = 4 * 1024 * 1024;

std::vector<std::uint8_t> readFile(const std::string &path, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        bytes.resize(limit);
        std::size_t got = 0;
        while (got < limit) {
            const std::size_t n = std::fread(bytes.data() + got, 1, limit - got, f);
            if (n == 0)
                break;
            got += n;
        }
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        bytes.resize(failed ? 0 : got);
    }
    return bytes;
}

int outputLengthOfNode(const std::string &devicePath)
{
    const std::string path = hidrawDescriptorPath(devicePath);
    if (path.empty())
        return kFallbackOutputReportLength;
    const std::vector<std::uint8_t> descriptor = readFile(path, kMaxDescriptorSize);
    return outputReportLength(descriptor.data(), descriptor.size());
}

// The holder of the lock on the file open at `fd`; 0 when the kernel does not say.
long long holderOfLock(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return 0;
    const std::vector<std::uint8_t> table = readFile("/proc/locks", kMaxLockTableSize);
    return lockHolderPid(std::string_view(reinterpret_cast<const char *>(table.data()), table.size()),
                         major(st.st_dev), minor(st.st_dev), st.st_ino);
}

bool parseNumber(std::string_view text, int base, unsigned long long &value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// One item of a report descriptor: its type (0 main, 1 global, 2 local, 3 reserved), its
// tag and its data as a little-endian number. A long item reads as a reserved one.
struct DescriptorItem {
    int type = 3;
    int tag = 0;
    std::uint32_t value = 0;
};

// Steps through a descriptor's items without reading outside it.
class DescriptorReader {
public:
    DescriptorReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }

    // The next item; false when it runs past the end.
    bool next(DescriptorItem &item)
    {
        const std::uint8_t prefix = m_data[m_pos++];
        if (prefix == 0xFE) { // long item: data size, tag, data
            if (m_size - m_pos < 2)
                return false;
            const std::size_t length = m_data[m_pos];
            m_pos += 2;
            if (m_size - m_pos < length)
                return false;
            m_pos += length;
            item = {};
            return true;
        }
        const std::size_t length = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        if (m_size - m_pos < length)
            return false;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < length; ++i)
            value |= std::uint32_t(m_data[m_pos + i]) << (8 * i);
        m_pos += length;
        item = {(prefix >> 2) & 0x03, prefix >> 4, value};
        return true;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The output reports the items read so far declare, by report id.
class OutputReports {
public:
    // False when the item breaks a bound the kernel holds to or the nesting of collections
    // or pushed globals.
    bool apply(const DescriptorItem &item)
    {
        if (item.type == 0)
            return main(item.tag);
        if (item.type == 1)
            return global(item.tag, item.value);
        return true; // local and reserved items do not change report lengths
    }

    // Bytes of the longest output report; 0 when the collections are left open or no
    // output report has a length.
    int longestBytes() const
    {
        if (m_collections != 0 || !m_anyOutput)
            return 0;
        std::uint64_t longest = 0;
        for (std::uint64_t bits : m_outputBits)
            longest = std::max(longest, bits);
        return int((longest + 7) / 8);
    }

private:
    struct Globals {
        std::uint32_t reportSize = 0;
        std::uint32_t reportCount = 0;
        std::uint32_t reportId = 0;
    };
    static constexpr std::uint64_t kMaxBits = std::uint64_t(kMaxReportLength) * 8;

    bool main(int tag)
    {
        switch (tag) {
        case 0x9: { // Output
            std::uint64_t &bits = m_outputBits[m_globals.reportId];
            bits += std::uint64_t(m_globals.reportSize) * m_globals.reportCount;
            if (bits > kMaxBits)
                return false;
            m_anyOutput = true;
            return true;
        }
        case 0xA: // Collection
            ++m_collections;
            return true;
        case 0xC: // End Collection
            if (m_collections == 0)
                return false;
            --m_collections;
            return true;
        default:
            return true;
        }
    }

    bool global(int tag, std::uint32_t value)
    {
        switch (tag) {
        case 0x7: // Report Size
            if (value > kMaxReportSizeBits)
                return false;
            m_globals.reportSize = value;
            return true;
        case 0x8: // Report ID
            if (value == 0 || value > 255)
                return false;
            m_globals.reportId = value;
            return true;
        case 0x9: // Report Count
            if (value > kMaxReportCount)
                return false;
            m_globals.reportCount = value;
            return true;
        case 0xA: // Push
            if (m_depth == kGlobalStackDepth)
                return false;
            m_stack[std::size_t(m_depth++)] = m_globals;
            return true;
        case 0xB: // Pop
            if (m_depth == 0)
                return false;
            m_globals = m_stack[std::size_t(--m_depth)];
            return true;
        default:
            return true;
        }
    }

    Globals m_globals;
    std::array<Globals, kGlobalStackDepth> m_stack;
    int m_depth = 0;
    std::size_t m_collections = 0;
    std::array<std::uint64_t, 256> m_outputBits{}; // by report id, 0 = unnumbered
    bool m_anyOutput = false;
};

} // namespace

int outputReportLength(const std::uint8_t *data, std::size_t size)
{
    constexpr int fallback = kFallbackOutputReportLength;
    if (!data || size == 0)
        return fallback;
    DescriptorReader reader(data, size);
    OutputReports reports;
    DescriptorItem item;
    while (!reader.atEnd()) {
        if (!reader.next(item) || !reports.apply(item))
            return fallback;
    }
    const int length = reports.longestBytes();
    return length > 0 ? length : fallback;
}

std::string hidrawDescriptorPath(std::string_view devicePath)
{
    const std::size_t slash = devicePath.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? devicePath : devicePath.substr(slash + 1);
    constexpr std::string_view prefix = "hidraw";
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || !name.starts_with(prefix))
        return {};
    for (char c : name.substr(prefix.size()))
        if (c < '0' || c > '9')
            return {};
    return "/sys/class/hidraw/" + std::string(name) + "/device/report_descriptor";
}

long long lockHolderPid(std::string_view table, unsigned major, unsigned minor, unsigned long long inode)
{
    // "1: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF": the pid comes before the
    // major:minor:inode of the file, the first two in hex.
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        if (end == std::string_view::npos)
            break; // a cut line tells nothing sure
        std::string_view line = table.substr(0, end);
        table.remove_prefix(end + 1);
        std::vector<std::string_view> fields;
        while (!line.empty() && fields.size() < 8) {
            const std::size_t start = line.find_first_not_of(' ');
            if (start == std::string_view::npos)
                break;
            line.remove_prefix(start);
            const std::size_t stop = std::min(line.find(' '), line.size());
            fields.push_back(line.substr(0, stop));
            line.remove_prefix(stop);
        }
        if (fields.size() < 6 || fields[1] == "->")
            continue;
        const std::string_view id = fields[5];
        const std::size_t c1 = id.find(':');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : id.find(':', c1 + 1);
        unsigned long long fileMajor = 0, fileMinor = 0, fileInode = 0, pid = 0;
        if (c2 == std::string_view::npos || !parseNumber(id.substr(0, c1), 16, fileMajor)
            || !parseNumber(id.substr(c1 + 1, c2 - c1 - 1), 16, fileMinor)
            || !parseNumber(id.substr(c2 + 1), 10, fileInode) || !parseNumber(fields[4], 10, pid))
            continue;
        if (fileMajor == major && fileMinor == minor && fileInode == inode && pid > 0 && pid <= 0x7fffffffULL)
            return static_cast<long long>(pid);
    }
    return 0;
}

HidapiTransport::HidapiTransport() = default;

HidapiTransport::~HidapiTransport()
{
    release();
}

std::vector<HidPort> HidapiTransport::enumerate(std::uint16_t vendorId, std::uint16_t productId)
{
    std::vector<HidPort> ports;
    if (!hidapiReady())
        return ports;
    hid_device_info *devices = hid_enumerate(vendorId, productId);
    for (const hid_device_info *d = devices; d; d = d->next) {
        if (d->path && d->vendor_id == vendorId && d->product_id == productId)
            ports.push_back({d->path, d->serial_number ? std::wstring(d->serial_number) : std::wstring()});
    }
    hid_free_enumeration(devices);
    return ports;
}

bool HidapiTransport::lockNode(const std::string &path)
{
    if (m_lockFd >= 0 && m_lockPath == path) {
        // Still the node locked, not a new one under the same name after a replug.
        struct stat held {}, now {};
        if (::fstat(m_lockFd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino
            && held.st_dev == now.st_dev)
            return true;
    }
    release();
    // Opened as the meter is used, so the system's answer is the one that matters; the
    // descriptor only holds the lock, hidapi reads and writes through its own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        m_failure.systemError = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_failure.systemError = errno;
        m_failure.busy = errno == EWOULDBLOCK;
        if (m_failure.busy)
            m_failure.holderPid = holderOfLock(fd);
        ::close(fd);
        return false;
    }
    // Anything but a hidraw node would leave hidapi to fail with a message of its own.
    int descriptorSize = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &descriptorSize) != 0) {
        m_failure.systemError = errno;
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    m_lockPath = path;
    return true;
}

bool HidapiTransport::open(const std::string &path)
{
    close();
    m_failure = {};
    if (path.empty()) {
        m_failure.systemError = ENOENT;
        return false;
    }
    if (!hidapiReady()) {
        m_failure.systemError = EIO;
        return false;
    }
    if (!lockNode(path))
        return false;
    errno = 0;
    m_device = hid_open_path(path.c_str());
    if (!m_device) {
        m_failure.systemError = errno != 0 ? errno : EIO;
        release();
        return false;
    }
    m_outputLength = outputLengthOfNode(path);
    return true;
}

void HidapiTransport::close()
{
    if (m_device) {
        hid_close(m_device);
        m_device = nullptr;
    }
    m_outputLength = kFallbackOutputReportLength;
}

void HidapiTransport::release()
{
    close();
    if (m_lockFd >= 0) {
        ::close(m_lockFd); // the lock goes with the descriptor
        m_lockFd = -1;
    }
    m_lockPath.clear();
}

int HidapiTransport::write(const std::uint8_t *data, std::size_t length)
{
    if (!m_device || !data || length == 0)
        return -1;
    return hid_write(m_device, data, length);
}

int HidapiTransport::read(std::uint8_t *data, std::size_t capacity, int timeoutMs)
{
    if (!m_device || !data || capacity == 0 || timeoutMs < 0)
        return -1;
    return hid_read_timeout(m_device, data, capacity, timeoutMs);
}

bool HidapiTransport::serialNumber(std::wstring &text)
{
    text.clear();
    if (!m_device)
        return false;
    // A USB string descriptor holds at most 126 characters.
    std::array<wchar_t, 128> buffer{};
    if (hid_get_serial_number_string(m_device, buffer.data(), buffer.size()) != 0)
        return false;
    buffer.back() = L'\0';
    text = buffer.data();
    return true;
}

} // namespace qx
