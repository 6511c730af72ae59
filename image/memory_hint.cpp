// Page provisioning hint for large pixel blocks; see memory_hint.h.
#include "image/memory_hint.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void PrefaultBlock(void* block, size_t bytes)
{
#if defined(__linux__)
    if (!block)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(block);
    const uintptr_t end = begin + bytes;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return;
    const auto page = uintptr_t(pageSize);
#if defined(MADV_HUGEPAGE)
    // The huge-page size is 2 MiB; only the whole huge pages inside the block are advised, with
    // begin rounded up and end rounded down.
    constexpr uintptr_t kHugePage = uintptr_t(1) << 21;
    const uintptr_t hugeFirst = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t hugeEnd = end & ~(kHugePage - 1);
    if (hugeEnd > hugeFirst)
        madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
    // Population covers only whole pages inside the block; the partial pages at either end fault
    // in on first write as usual. madvise results are ignored.
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = end & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
    (void)page;
#else
    (void)block;
    (void)bytes;
#endif
}
