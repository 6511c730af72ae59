// Hint for large pixel blocks that are about to be written for the first time.
#pragma once

#include <cstddef>

// Asks the system to provide all memory pages of [block, block + bytes) at once, as huge
// pages where it can, instead of one page fault per page during the first writes. Only for
// blocks the caller is about to write in full. Does nothing where the system has no such
// request or declines it.
void PrefaultBlock(void* block, size_t bytes);
