// fuzz-links: velorand_platform
// Shortcut files come from the user's music folders: any bytes must give a link or a
// ShellLinkError, and a parsed link must survive a write and a second read.
#include "platform/ShellLink.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ShellLink link = ShellLink::Parse(bytes);
        if (!(ShellLink::Parse(link.Serialize()) == link))
            std::abort();
    } catch (const ShellLinkError&) {
    }
    return 0;
}
