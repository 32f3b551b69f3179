#include "platform/LargeBuffer.h"

#include "platform/ParallelParts.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void* AllocateLargeBlock(size_t bytes) {
    void* block = std::malloc(std::max<size_t>(bytes, 1));
    if (!block)
        throw std::bad_alloc();
    return block;
}

QByteArray MakeLargeBuffer(qsizetype size) { return QByteArray(size, Qt::Uninitialized); }

#if defined(__GLIBC__)
// Setting a threshold stops glibc from moving them itself (it raises them as
// large blocks come and go); afterwards they stay about where that takes them,
// so that blocks of a few megabytes made again and again are not fresh
// mappings each time.
constexpr int kLaterMmapThreshold = 4 << 20;
constexpr int kLaterTrimThreshold = 8 << 20;

HeapRoom::HeapRoom(qsizetype bytes, qsizetype ready_bytes) {
    constexpr qsizetype least = qsizetype(8) << 20, most = qsizetype(1) << 29;
    if (bytes < least || bytes > most)
        return;
    // One block of that size from the heap itself (not a mapping of its own),
    // freed again but not given back: the blocks made next are cut from it.
    if (::mallopt(M_MMAP_THRESHOLD, int(bytes) + (2 << 20)) == 0)
        return;
    ::mallopt(M_TRIM_THRESHOLD, int(2 * bytes));
    held_ = true;
    // volatile: a block freed unused is not made at all.
    char* volatile block = static_cast<char*>(std::malloc(size_t(bytes)));
    if (block) {
        // A page's first write costs the system a fault: many small blocks
        // made one after another would take them one by one.
        constexpr qsizetype kPage = 4096, kPagesPerPart = 256;
        char* const start = block;
        const qsizetype pages = std::min(ready_bytes, bytes) / kPage;
        RunInParts(pages, kPagesPerPart, [start](int, qsizetype first, qsizetype end) {
            for (qsizetype page = first; page < end; ++page)
                static_cast<volatile char*>(start)[page * kPage] = 0;
        });
    }
    std::free(block);
}

HeapRoom::~HeapRoom() {
    if (!held_)
        return;
    ::mallopt(M_MMAP_THRESHOLD, kLaterMmapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, kLaterTrimThreshold);
}
#else
HeapRoom::HeapRoom(qsizetype, qsizetype) {}
HeapRoom::~HeapRoom() {}
#endif
