// fuzz-links: velorand_platform
// The mount table is the kernel's text, with names that any user may choose (a mounted
// stick's label): any bytes must parse to well-formed entries.
#include "platform/LinuxDriveTable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<LinuxDriveTable::MountEntry> entries = LinuxDriveTable::ParseMountInfo(text);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // One entry per mount point: the last mount hides the ones below it.
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            if (entries[i].mount_point == entries[j].mount_point)
                std::abort();
        }
        LinuxDriveTable::TypeOf(entries[i].fs_type, size % 2 == 0, size % 3 == 0);
        LinuxDriveTable::SerialFromUuid(entries[i].device);
    }
    return 0;
}
