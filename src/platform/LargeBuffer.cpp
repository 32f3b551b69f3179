#include "platform/LargeBuffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

QByteArray MakeLargeBuffer(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr quintptr huge_page = quintptr(2) << 20;
    const quintptr begin = (quintptr(bytes.data()) + huge_page - 1) & ~(huge_page - 1);
    const quintptr end = (quintptr(bytes.data()) + quintptr(size)) & ~(huge_page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    return bytes;
}
