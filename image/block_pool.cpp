#include "image/block_pool.h"

#include <new>

namespace {

// Blocks below this size come and go through the allocator directly. Under AddressSanitizer
// nothing is kept, so that a use of a released block is still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kPooledMinimum = ~size_t(0);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kPooledMinimum = ~size_t(0);
#else
constexpr size_t kPooledMinimum = size_t(1) << 20;
#endif
#else
constexpr size_t kPooledMinimum = size_t(1) << 20;
#endif

struct Slot {
    uint8_t* block = nullptr;
    size_t bytes = 0;
};

// The released blocks of one thread, oldest first; freed when the thread ends.
struct Pool {
    Slot slots[2];
    ~Pool()
    {
        for (Slot& slot : slots)
            delete[] slot.block;
    }
};

thread_local Pool t_pool;

} // namespace

uint8_t* AllocatePictureBlock(size_t bytes)
{
    if (bytes >= kPooledMinimum) {
        for (Slot& slot : t_pool.slots) {
            if (slot.block && slot.bytes == bytes) {
                uint8_t* block = slot.block;
                slot = Slot{};
                return block;
            }
        }
    }
    return new (std::nothrow) uint8_t[bytes];
}

void FreePictureBlock(uint8_t* block, size_t bytes)
{
    if (!block)
        return;
    if (bytes < kPooledMinimum) {
        delete[] block;
        return;
    }
    Slot* slots = t_pool.slots;
    if (slots[1].block) {
        delete[] slots[0].block;
        slots[0] = slots[1];
        slots[1] = Slot{};
    }
    Slot& free = slots[0].block ? slots[1] : slots[0];
    free = Slot{block, bytes};
}
