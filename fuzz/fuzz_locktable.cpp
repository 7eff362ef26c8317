// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's lock table as the meter's busy message reads it (/proc/locks), of any
// content: the reader must stay within the text and name a holder only from a whole line.
#include "device/HidTransport.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view table(reinterpret_cast<const char *>(data), size);
    // The file the fuzzer's seeds lock: device 00:05, inode 1234.
    const long long pid = qx::lockHolderPid(table, 0, 5, 1234);
    if (pid < 0 || pid > 0x7fffffffLL)
        std::abort();
    if (pid != 0 && table.find('\n') == std::string_view::npos)
        std::abort();
    return 0;
}
