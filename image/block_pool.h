// Memory for picture blocks. Every operation that changes a picture's layout builds its result
// in a new block and releases the old one, nearly always of the same size; keeping the last two
// large released blocks of each thread for reuse spares the system a fresh mapping and a page
// fault for every page of every result (about 4 ms for a camera picture).
#pragma once

#include <cstddef>
#include <cstdint>

// A block of `bytes` bytes (contents undefined), or null when there is no memory.
uint8_t* AllocatePictureBlock(size_t bytes);

// Releases a block made by AllocatePictureBlock with the same `bytes`; null is ignored.
void FreePictureBlock(uint8_t* block, size_t bytes);
