// CPicture: the one in-memory picture of the program, a device-independent bitmap.
//
// The block `dib` is one allocation: a copy of the 40-byte BitmapInfoHeader, the palette
// (biClrUsed entries of 4 bytes), then the pixel rows, bottom row first, each `stride` bytes.
// Coordinates: x from 0 (left); y from 0 (bottom row as displayed) to height - 1 (top row).
// Failures are reported by the return value and the text in `lastError`; nothing throws.
#pragma once

#include "image/bitmap_header.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class CByteStream;

// A caller's own memory of the last colour whose nearest palette entry it looked up.
struct NearestIndexCache {
    bool valid = false;
    RgbQuad colour{};
    uint8_t index = 0;
};

// Largest pixel area Create accepts, in bytes (256 MiB).
constexpr uint32_t PICTURE_MAX_MEMORY = 268435456u;

// Format numbers: 0 find out, 1 BMP, 3 JPEG.
constexpr uint32_t PICTURE_TYPE_UNKNOWN = 0;
constexpr uint32_t PICTURE_TYPE_BMP = 1;
constexpr uint32_t PICTURE_TYPE_JPG = 3;

class CPicture {
public:
    explicit CPicture(uint32_t type = 0);
    // Loading constructors: an empty picture of `type`, then Load / Decode. Test IsValid().
    CPicture(const char* path, uint32_t type);
    CPicture(const uint8_t* buffer, uint32_t size, uint32_t type);
    virtual ~CPicture();

    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // --- life ---
    void* Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type);
    bool Destroy();
    bool IsValid() const { return dib != nullptr; }

    // --- size and rows ---
    int32_t GetWidth() const { return header.biWidth; }
    int32_t GetHeight() const { return header.biHeight; }
    uint16_t GetBpp() const { return header.biBitCount; }
    uint32_t GetStride() const { return stride; }
    uint32_t GetType() const { return type; }
    uint8_t* GetBits() const { return bits; }
    uint8_t* GetBits(uint32_t row) const;                    // null when row >= height
    bool IsInside(int32_t x, int32_t y) const;
    const BitmapInfoHeader& GetHeader() const { return header; }
    uint8_t* GetDib() const { return dib; }                  // header copy + palette + rows
    size_t GetDibSize() const;                               // 40 + 4 * biClrUsed + biSizeImage

    // --- copying and moving ---
    void Copy(const CPicture& source, bool withPixels = true);
    bool Transfer(CPicture& source);
    void CopyAttributes(const CPicture& source);
    void Borrow(const CPicture& source);
    bool IsBorrowing() const { return borrowedFrom != nullptr; }

    // --- attributes ---
    float GetJpegQuality() const { return quality; }
    void SetJpegQuality(float q) { quality = q; }
    int32_t GetXDPI() const { return resolutionX; }
    int32_t GetYDPI() const { return resolutionY; }
    void SetXDPI(int32_t dpi);                               // <= 0 becomes 96; refreshes header
    void SetYDPI(int32_t dpi);
    const char* GetLastError() const { return lastError; }
    void SetLastError(const char* text);                     // cut to 255 characters

    // --- palette ---
    RgbQuad* GetPalette() const;                             // null when empty or 24-bit
    uint32_t GetPaletteSize() const { return header.biClrUsed; }
    void SetPalette(const RgbQuad* colours, uint32_t count);
    void SetPaletteColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
    void SetGrayPalette();
    bool IsGrayScale() const;
    uint8_t GetNearestIndex(RgbQuad colour);
    // The same entry as GetNearestIndex, remembered in the caller's `cache` instead of this
    // picture's, so that several threads may look up at once.
    uint8_t FindNearestIndex(RgbQuad colour, NearestIndexCache& cache) const;

    // --- pixels (callers pass coordinates inside the picture) ---
    uint8_t GetPixelIndex(int32_t x, int32_t y) const;
    void SetPixelIndex(int32_t x, int32_t y, uint8_t index);
    RgbQuad GetPixelColor(int32_t x, int32_t y) const;
    void SetPixelColor(int32_t x, int32_t y, RgbQuad colour);

    // --- depth conversion ---
    bool IncreaseBpp(uint32_t bpp);
    bool DecreaseBpp(uint32_t bpp, const RgbQuad* palette);

    // --- files and streams (format 0, 1 or 3) ---
    // When the file cannot be opened, Load and Save leave lastError as it was and errno holds
    // the system's reason. Save replaces the file atomically (see CAtomicWriter): it refuses a
    // write-protected file, writes through a symbolic link and keeps the old file whole when a
    // write fails (a full disk: errno ENOSPC).
    bool Load(const char* path, uint32_t type);
    bool Decode(CByteStream* stream, uint32_t type);
    bool Save(const char* path, uint32_t type);
    bool Encode(CByteStream* stream, uint32_t type);

    // --- operations; each changes this picture and returns whether it succeeded ---
    bool Flip();                  // rows reversed (upside down)
    bool Mirror();                // pixels of each row reversed
    bool Rotate90CW();
    bool Rotate90CCW();
    bool Invert();
    bool GrayScale();             // 8 bits, identity gray palette
    bool Threshold(uint8_t level);  // 1 bit, entry 0 black, entry 1 white
    bool Filter(const int32_t* kernel, int32_t size, int32_t divisor, int32_t offset);
    bool GaussianBlur(float radius);
    // Counts per value; any array may be null. Returns the largest count, 0 when empty.
    int32_t Histogram(int32_t* red, int32_t* green, int32_t* blue, int32_t* gray) const;

protected:
    // Resets this picture's fields to an empty, non-borrowing picture (no free).
    void ClearFields();
    void RefreshHeaderCopy();     // writes `header` into the first 40 bytes of `dib`
    // Takes the source's header, block pointer, layout and attributes (not `borrowedFrom`);
    // frees nothing and leaves the source as it is.
    void TakeFields(const CPicture& source);
    // Makes `temp` an empty picture of this size and type at `bpp` with this picture's
    // attributes; on failure copies its error text here and returns false.
    bool CreateLike(CPicture& temp, uint32_t bpp);

    BitmapInfoHeader header{};
    uint8_t* dib = nullptr;
    size_t dibBytes = 0;          // length of the allocation behind `dib`
    uint32_t stride = 0;
    uint8_t* bits = nullptr;
    uint32_t type = 0;
    float quality = 90.0f;
    int32_t resolutionX = 96;
    int32_t resolutionY = 96;
    char lastError[256] = {};
    const CPicture* borrowedFrom = nullptr;

    // One-entry cache of GetNearestIndex; forgotten on any palette change.
    bool nearestCached = false;
    RgbQuad nearestColour{};
    uint8_t nearestIndex = 0;
};
