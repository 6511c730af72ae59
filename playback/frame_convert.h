// Decoded frames in the layouts decoders hand out (planar, semi-planar and packed YUV, RGB
// with or without a fourth byte) packed into the bitmap of frame_dib.h in one pass, so that no
// separate conversion to B, G, R runs first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One colour component of a frame (Y, U or V; or B, G or R): where its top-left sample lies,
// bytes between its rows and between the samples of a row, and how much it is subsampled:
// xShift and yShift 0 for every pixel, 1 for every second, 2 for every fourth (the component
// is ceil(width / 2^xShift) x ceil(height / 2^yShift) samples). `size` counts the bytes
// readable from `data` on.
struct FrameComponent {
    const uint8_t* data = nullptr;
    size_t rowStride = 0;
    size_t sampleStep = 1;
    int xShift = 0;
    int yShift = 0;
    size_t size = 0;
};

// How Y, U and V make a colour: the luma weights of red and blue (kr, kb; 0.299 and 0.114 for
// BT.601, 0.2126 and 0.0722 for BT.709) and whether the samples span 0..255 (full range, as in
// JPEG) or Y 16..235 and U, V 16..240. Weights no colour standard uses (red or blue outside
// 0.01..0.5, green below 0.2) are taken as BT.601's.
struct YuvMatrix {
    double kr = 0.299;
    double kb = 0.114;
    bool fullRange = true;
};

// Packs a top-down frame of components Y, U, V (in this order) converted to B, G, R by
// matrix; each pixel takes the U and V samples covering it. Empty when a size is zero or
// negative, the frame is larger than kMaxFramePixels, a shift lies outside 0..2, a step is
// zero or a component ends before its last sample.
std::vector<uint8_t> PackYuvFrameDib(int width, int height, const FrameComponent (&yuv)[3],
                                     const YuvMatrix& matrix);

// Packs a top-down frame of components B, G, R (in this order, not subsampled); refuses as
// PackYuvFrameDib does.
std::vector<uint8_t> PackRgbFrameDib(int width, int height, const FrameComponent (&bgr)[3]);
