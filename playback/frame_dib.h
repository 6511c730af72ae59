// A decoded video frame turned into a packed device-independent bitmap: a 40-byte
// BitmapInfoHeader followed directly by 24-bit rows, bottom row first, each padded to a
// multiple of 4 bytes. The picture library reads such a block as a bare bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Largest frame accepted, in pixels (a 8192 x 8192 frame).
inline constexpr uint64_t kMaxFramePixels = 8192ull * 8192ull;

// Packs a top-down frame of width x height pixels in B, G, R byte order whose rows start
// `stride` bytes apart in `pixels` (`size` bytes in all). Returns the block, or an empty one
// when a size is zero or negative, the frame is larger than kMaxFramePixels, the stride is
// shorter than a row or the pixels end before the last row does.
std::vector<uint8_t> PackFrameDib(int width, int height, const uint8_t* pixels, size_t stride,
                                  size_t size);

// A block for a frame of width x height pixels (both positive, at most kMaxFramePixels): the
// 40-byte header of a 24-bit bottom-up bitmap followed by zeroed room for its padded rows.
std::vector<uint8_t> EmptyFrameDib(int width, int height);

// Bytes of one padded 24-bit row of width pixels.
inline size_t DibRowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }
