#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr quintptr kHugePage = quintptr(2) << 20;

void AdviseHugePages(void* data, qsizetype size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const quintptr begin = (quintptr(data) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
    const size_t alignment = bytes >= kHugePage ? kHugePage : alignof(std::max_align_t);
    void* block = nullptr;
    if (::posix_memalign(&block, alignment, std::max<size_t>(bytes, 1)) != 0)
        throw std::bad_alloc();
    AdviseHugePages(block, qsizetype(bytes));
    return block;
}

QByteArray MakeLargeBuffer(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    AdviseHugePages(bytes.data(), size);
    return bytes;
}

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
// Setting a threshold stops glibc from moving them itself (it raises them as
// large blocks come and go); afterwards they stay about where that takes them,
// so that blocks of a few megabytes made again and again are not fresh
// mappings each time.
constexpr int kLaterMmapThreshold = 4 << 20;
constexpr int kLaterTrimThreshold = 8 << 20;

HeapRoom::HeapRoom(qsizetype bytes) {
    constexpr qsizetype most = qsizetype(1) << 29;
    if (bytes < qsizetype(4 * kHugePage) || bytes > most)
        return;
    // One block of that size from the heap itself (not a mapping of its own),
    // freed again but not given back: the blocks made next are cut from it.
    if (::mallopt(M_MMAP_THRESHOLD, int(bytes) + int(kHugePage)) == 0)
        return;
    ::mallopt(M_TRIM_THRESHOLD, int(2 * bytes));
    held_ = true;
    void* block = std::malloc(size_t(bytes));
    if (block) {
        AdviseHugePages(block, bytes);
        std::free(block);
    }
}

HeapRoom::~HeapRoom() {
    if (!held_)
        return;
    ::mallopt(M_MMAP_THRESHOLD, kLaterMmapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, kLaterTrimThreshold);
}
#else
HeapRoom::HeapRoom(qsizetype) {}
HeapRoom::~HeapRoom() {}
#endif
