// CPicture: construction, creation, copying, palette and pixel access, depth conversion.
#include "image/picture.h"

#include "image/block_pool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Resolution that SetXDPI and SetYDPI use when given zero or less.
constexpr int32_t kDefaultDpi = 96;

// Pixels per metre for a resolution in dots per inch, rounded half up.
int32_t PelsPerMeter(int32_t dpi)
{
    // There are 39.37 inches per metre: 96 dpi gives 3779.53 + 0.5, which floors to 3780.
    const double value = std::floor(static_cast<double>(dpi) * 39.37007874015748 + 0.5);
    // Saturates at int32 max, so the cast below can never overflow.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The depth a requested bit count is stored at: 1, 4, 8 or 24.
uint32_t PromoteBpp(uint32_t bpp)
{
    // Example: 2 becomes 4, 16 and 32 become 24, and 0 becomes 1.
    if (bpp <= 1) return 1;
    if (bpp <= 4) return 4;
    if (bpp <= 8) return 8;
    return 24;
}

uint32_t PaletteEntriesFor(uint32_t bpp)
{
    // Depths 1, 4 and 8 get 2, 16 and 256 entries; 24 has no palette.
    return bpp <= 8 ? (1u << bpp) : 0u;
}

bool SameColour(const RgbQuad& a, const RgbQuad& b)
{
    // The reserved byte is not compared.
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

} // namespace

CPicture::CPicture(uint32_t type_) : type(type_)
{
    // The pixels-per-metre fields follow the initial resolution fields from the start.
    header.biXPelsPerMeter = PelsPerMeter(resolutionX);
    header.biYPelsPerMeter = PelsPerMeter(resolutionY);
}

CPicture::~CPicture()
{
    // A borrowing picture never frees the block; it belongs to the picture it borrowed from.
    if (!borrowedFrom)
        FreePictureBlock(dib, dibBytes);
}

void CPicture::ClearFields()
{
    // The pixels-per-metre fields survive, so Destroy followed by Create keeps the resolution. The
    // block is only forgotten here, so it must already be freed or handed elsewhere.
    const int32_t xppm = header.biXPelsPerMeter;
    const int32_t yppm = header.biYPelsPerMeter;
    header = BitmapInfoHeader{};
    header.biXPelsPerMeter = xppm;
    header.biYPelsPerMeter = yppm;
    dib = nullptr;
    dibBytes = 0;
    bits = nullptr;
    stride = 0;
    borrowedFrom = nullptr;
    nearestCached = false;
}

void CPicture::RefreshHeaderCopy()
{
    // The block begins with a copy of the header, and member changes reach that copy only through
    // this call.
    if (dib)
        std::memcpy(dib, &header, sizeof(header));
}

void* CPicture::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type_)
{
    // A borrowing picture cannot be recreated: Destroy refuses and Create returns null.
    if (!Destroy())
        return nullptr;
    if (width == 0 || height == 0) {
        SetLastError("CPicture::Create : width and height must be greater than zero");
        return nullptr;
    }
    bpp = PromoteBpp(bpp);

    // The documented 32-bit test, plus a 64-bit test of the padded rows so that no size
    // wraps and no dimension turns negative in the signed header fields.
    const uint32_t p = width * height * bpp;
    // Rows are padded to multiples of 4 bytes: width 3 at 24 bpp gives (72 + 31) / 32 * 4 = 12
    // bytes.
    const uint64_t rowBytes = ((uint64_t(bpp) * width + 31) / 32) * 4;
    const uint64_t pixelBytes = rowBytes * height;
    if (p / 8 > PICTURE_MAX_MEMORY || p / bpp != width * height
        || width > uint32_t(std::numeric_limits<int32_t>::max())
        || height > uint32_t(std::numeric_limits<int32_t>::max())
        || uint64_t(width) * height * bpp / 8 > PICTURE_MAX_MEMORY
        || pixelBytes > PICTURE_MAX_MEMORY) {
        SetLastError("PICTURE_MAX_MEMORY exceeded");
        return nullptr;
    }

    const uint32_t colours = PaletteEntriesFor(bpp);
    stride = static_cast<uint32_t>(rowBytes);
    type = type_;
    header.biSize = sizeof(BitmapInfoHeader);
    header.biWidth = static_cast<int32_t>(width);
    header.biHeight = static_cast<int32_t>(height);
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(bpp);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(pixelBytes);
    header.biClrUsed = colours;
    header.biClrImportant = 0;

    // The block holds the header, then 4 bytes per palette entry, then the rows; 10 x 10 at 8 bpp
    // needs the header + 1024 + 12 * 10 bytes.
    const size_t total = sizeof(BitmapInfoHeader) + 4 * size_t(colours) + size_t(pixelBytes);
    dib = AllocatePictureBlock(total);
    dibBytes = total;
    if (!dib) {
        // After a failed allocation the picture is empty again, with dibBytes reset as well.
        ClearFields();
        SetLastError("CPicture::Create can't allocate memory");
        return nullptr;
    }
    // The palette starts all black; the pixel bytes are not cleared here.
    std::memset(dib + sizeof(BitmapInfoHeader), 0, 4 * size_t(colours));
    RefreshHeaderCopy();
    bits = dib + sizeof(BitmapInfoHeader) + 4 * size_t(colours);
    nearestCached = false;
    return dib;
}

bool CPicture::Destroy()
{
    if (borrowedFrom)
        return false;
    FreePictureBlock(dib, dibBytes);
    ClearFields();
    return true;
}

uint8_t* CPicture::GetBits(uint32_t row) const
{
    // Row offsets count from the start of the pixel area, stride bytes apart.
    if (!dib || row >= uint32_t(header.biHeight))
        return nullptr;
    return bits + size_t(row) * stride;
}

bool CPicture::IsInside(int32_t x, int32_t y) const
{
    return dib && x >= 0 && x < header.biWidth && y >= 0 && y < header.biHeight;
}

size_t CPicture::GetDibSize() const
{
    if (!dib)
        return 0;
    // Computed from the header, so it agrees with dibBytes only while the header describes the
    // block in hand.
    return sizeof(BitmapInfoHeader) + 4 * size_t(header.biClrUsed) + header.biSizeImage;
}

void CPicture::CopyAttributes(const CPicture& source)
{
    // Acts only on a picture without pixels, so it prepares a target before Create.
    if (dib || &source == this)
        return;
    type = source.type;
    quality = source.quality;
    resolutionX = source.resolutionX;
    resolutionY = source.resolutionY;
    std::memcpy(lastError, source.lastError, sizeof(lastError));
    // Guarantees a terminator even if the source text filled the whole buffer.
    lastError[sizeof(lastError) - 1] = '\0';
    // The pixels-per-metre fields follow the resolution.
    header.biXPelsPerMeter = PelsPerMeter(resolutionX);
    header.biYPelsPerMeter = PelsPerMeter(resolutionY);
}

void CPicture::TakeFields(const CPicture& source)
{
    // A shallow copy: afterwards both pictures point at the same block, and borrowedFrom, set by
    // the caller, decides which one owns it.
    header = source.header;
    dib = source.dib;
    dibBytes = source.dibBytes;
    bits = source.bits;
    stride = source.stride;
    type = source.type;
    quality = source.quality;
    resolutionX = source.resolutionX;
    resolutionY = source.resolutionY;
    std::memcpy(lastError, source.lastError, sizeof(lastError));
    nearestCached = false;
}

void CPicture::Borrow(const CPicture& source)
{
    if (&source == this)
        return;
    // An owned block is released first; a picture that already borrows just drops its pointer.
    if (!borrowedFrom)
        FreePictureBlock(dib, dibBytes);
    TakeFields(source);
    // The block is freed when source is destroyed, so this picture must not use it after that.
    borrowedFrom = &source;
}

void CPicture::Copy(const CPicture& source, bool withPixels)
{
    // A borrowing picture ignores Copy. A source that is itself borrowing is borrowed directly, so
    // both share the block.
    if (&source == this || borrowedFrom)
        return;
    if (source.borrowedFrom) {
        Borrow(source);
        return;
    }
    type = source.type;
    quality = source.quality;
    resolutionX = source.resolutionX;
    resolutionY = source.resolutionY;
    std::memcpy(lastError, source.lastError, sizeof(lastError));
    // The header is copied before Create because ClearFields keeps its pixels-per-metre fields,
    // which carries the source's resolution across.
    header = source.header;
    if (!Create(uint32_t(std::max(source.header.biWidth, 0)),
                uint32_t(std::max(source.header.biHeight, 0)), source.header.biBitCount,
                source.type))
        return;
    // The whole-block copy brings the header copy and palette too; the member header is then set
    // again so that fields Create reset, such as biClrImportant, match the source.
    if (withPixels && source.dib && GetDibSize() == source.GetDibSize()) {
        std::memcpy(dib, source.dib, GetDibSize());
        header = source.header;
    } else if (RgbQuad* from = source.GetPalette()) {
        SetPalette(from, std::min<uint32_t>(256, source.header.biClrUsed));
    }
}

bool CPicture::Transfer(CPicture& source)
{
    if (&source == this)
        return true;
    // Refused because Destroy would free the block that source is using.
    if (source.borrowedFrom == this)
        return false;
    if (!Destroy())
        return false;
    TakeFields(source);
    // Ownership moves as it is: a borrowed block stays borrowed from the same picture.
    borrowedFrom = source.borrowedFrom;

    // Source is left empty and no longer refers to the moved block.
    source.header = BitmapInfoHeader{};
    source.dib = nullptr;
    source.dibBytes = 0;
    source.bits = nullptr;
    source.stride = 0;
    source.type = 0;
    source.quality = 0.0f;
    source.resolutionX = 0;
    source.resolutionY = 0;
    source.lastError[0] = '\0';
    source.borrowedFrom = nullptr;
    source.nearestCached = false;
    return true;
}

void CPicture::SetXDPI(int32_t dpi)
{
    resolutionX = dpi <= 0 ? kDefaultDpi : dpi;
    header.biXPelsPerMeter = PelsPerMeter(resolutionX);
    RefreshHeaderCopy();
}

void CPicture::SetYDPI(int32_t dpi)
{
    resolutionY = dpi <= 0 ? kDefaultDpi : dpi;
    header.biYPelsPerMeter = PelsPerMeter(resolutionY);
    RefreshHeaderCopy();
}

void CPicture::SetLastError(const char* text)
{
    if (!text) {
        lastError[0] = '\0';
        return;
    }
    // Truncates to the buffer size minus one; memmove tolerates text that points into lastError
    // itself.
    const size_t n = strnlen(text, sizeof(lastError) - 1);
    std::memmove(lastError, text, n);
    lastError[n] = '\0';
}

RgbQuad* CPicture::GetPalette() const
{
    if (!dib || header.biClrUsed == 0)
        return nullptr;
    return reinterpret_cast<RgbQuad*>(dib + sizeof(BitmapInfoHeader));
}

void CPicture::SetPalette(const RgbQuad* colours, uint32_t count)
{
    RgbQuad* palette = GetPalette();
    if (!palette || !colours)
        return;
    // At most biClrUsed entries are copied, and any extra colours given are ignored.
    std::memmove(palette, colours, 4 * size_t(std::min(count, header.biClrUsed)));
    nearestCached = false;
}

void CPicture::SetPaletteColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    RgbQuad* palette = GetPalette();
    if (!palette || index >= header.biClrUsed)
        return;
    palette[index] = RgbQuad{blue, green, red, 0};
    nearestCached = false;
}

void CPicture::SetGrayPalette()
{
    RgbQuad* palette = GetPalette();
    const uint32_t n = header.biClrUsed;
    if (!palette || n < 2)
        return;
    // An even ramp with an integer step: 16 entries give step 17 (0, 17, ..., 255), 256 entries
    // give step 1, 2 entries give 0 and 255.
    const uint32_t step = 255 / (n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        const auto v = static_cast<uint8_t>(i * step);
        palette[i].rgbBlue = v;
        palette[i].rgbGreen = v;
        palette[i].rgbRed = v;
    }
    nearestCached = false;
}

bool CPicture::IsGrayScale() const
{
    const RgbQuad* palette = GetPalette();
    if (!palette)
        return false;
    for (uint32_t i = 0; i < header.biClrUsed; ++i) {
        // Only a palette whose entry i holds i in all three channels counts, such as the 256-entry
        // ramp from SetGrayPalette.
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i)
            return false;
    }
    return true;
}

uint8_t CPicture::GetNearestIndex(RgbQuad colour)
{
    // The one-entry cache lives in members; going through a local lets the const FindNearestIndex
    // fill it.
    NearestIndexCache cache{nearestCached, nearestColour, nearestIndex};
    const uint8_t index = FindNearestIndex(colour, cache);
    nearestCached = cache.valid;
    nearestColour = cache.colour;
    nearestIndex = cache.index;
    return index;
}

uint8_t CPicture::FindNearestIndex(RgbQuad colour, NearestIndexCache& cache) const
{
    const RgbQuad* palette = GetPalette();
    if (!palette)
        return 0;
    // A repeat lookup of the same colour skips the search; the palette setters clear the flag.
    if (cache.valid && SameColour(cache.colour, colour))
        return cache.index;

    // Searches the first biClrImportant entries when that field is set, otherwise all used
    // entries.
    uint32_t m = header.biClrImportant ? header.biClrImportant : header.biClrUsed;
    m = std::min(m, header.biClrUsed);
    // The largest possible squared distance is 3 * 255^2 = 195075, so the first entry always
    // replaces this start value.
    int32_t best = 200000;
    uint32_t answer = 0;
    for (uint32_t i = 0; i < m; ++i) {
        const int32_t dr = int32_t(palette[i].rgbRed) - colour.rgbRed;
        const int32_t dg = int32_t(palette[i].rgbGreen) - colour.rgbGreen;
        const int32_t db = int32_t(palette[i].rgbBlue) - colour.rgbBlue;
        const int32_t distance = dr * dr + dg * dg + db * db;
        // An exact match ends the search; otherwise the strict comparison keeps the lowest index
        // among equal distances.
        if (distance == 0) {
            answer = i;
            break;
        }
        if (distance < best) {
            best = distance;
            answer = i;
        }
    }
    cache.valid = true;
    cache.colour = colour;
    cache.index = static_cast<uint8_t>(answer);
    return cache.index;
}

uint8_t CPicture::GetPixelIndex(int32_t x, int32_t y) const
{
    // Returns 0 outside the picture and for 24-bit pictures, the same as a real index 0.
    if (!IsInside(x, y) || header.biClrUsed == 0)
        return 0;
    const uint8_t* row = bits + size_t(y) * stride;
    switch (header.biBitCount) {
    // At 1 bpp the most significant bit is the leftmost pixel: x = 10 reads bit 5 of byte 1.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // At 4 bpp an even x is the high nibble.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: return 0;
    }
}

void CPicture::SetPixelIndex(int32_t x, int32_t y, uint8_t index)
{
    if (!IsInside(x, y) || header.biClrUsed == 0)
        return;
    uint8_t* row = bits + size_t(y) * stride;
    switch (header.biBitCount) {
    case 1: {
        const uint8_t mask = uint8_t(0x80u >> (x & 7));
        // Only the low bit of index is stored at 1 bpp, and only the low nibble at 4 bpp.
        row[x >> 3] = (index & 1) ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F));
        else
            row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 8:
        row[x] = index;
        break;
    default:
        break;
    }
}

RgbQuad CPicture::GetPixelColor(int32_t x, int32_t y) const
{
    if (!IsInside(x, y))
        return RgbQuad{};
    if (const RgbQuad* palette = GetPalette()) {
        const uint8_t index = GetPixelIndex(x, y);
        return index < header.biClrUsed ? palette[index] : RgbQuad{};
    }
    if (header.biBitCount != 24)
        return RgbQuad{};
    // A 24-bit pixel is 3 bytes in blue, green, red order.
    const uint8_t* p = bits + size_t(y) * stride + size_t(x) * 3;
    return RgbQuad{p[0], p[1], p[2], 0};
}

void CPicture::SetPixelColor(int32_t x, int32_t y, RgbQuad colour)
{
    if (!IsInside(x, y))
        return;
    if (header.biClrUsed) {
        // An indexed picture stores the nearest palette entry, so the colour is quantised.
        SetPixelIndex(x, y, GetNearestIndex(colour));
        return;
    }
    if (header.biBitCount != 24)
        return;
    uint8_t* p = bits + size_t(y) * stride + size_t(x) * 3;
    p[0] = colour.rgbBlue;
    p[1] = colour.rgbGreen;
    p[2] = colour.rgbRed;
}

bool CPicture::IncreaseBpp(uint32_t bpp)
{
    if (!dib)
        return false;
    const uint32_t target = PromoteBpp(bpp);
    if (target == header.biBitCount)
        return true;
    if (target < header.biBitCount) {
        SetLastError("IncreaseBpp: target BPP less than source BPP");
        return false;
    }
    CPicture temp;
    // The converted pixels go into a new picture, which then replaces this one.
    if (!CreateLike(temp, target))
        return false;
    const int32_t w = header.biWidth;
    const int32_t h = header.biHeight;
    if (target == 24) {
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* out = temp.bits + size_t(y) * temp.stride;
            for (int32_t x = 0; x < w; ++x, out += 3) {
                const RgbQuad c = GetPixelColor(x, y);
                out[0] = c.rgbBlue;
                out[1] = c.rgbGreen;
                out[2] = c.rgbRed;
            }
        }
    } else {
        // A larger palette keeps every index and colour.
        temp.SetPalette(GetPalette(), header.biClrUsed);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                temp.SetPixelIndex(x, y, GetPixelIndex(x, y));
    }
    // Transfer frees the old block, takes over temp's, and leaves temp empty.
    Transfer(temp);
    return true;
}

bool CPicture::CreateLike(CPicture& temp, uint32_t bpp)
{
    temp.CopyAttributes(*this);
    // Success is judged from temp.IsValid afterwards, not from Create's return value.
    temp.Create(uint32_t(header.biWidth), uint32_t(header.biHeight), bpp, type);
    if (temp.IsValid())
        return true;
    // The error text of the failed Create ends up on this picture.
    SetLastError(temp.GetLastError());
    return false;
}

bool CPicture::DecreaseBpp(uint32_t bpp, const RgbQuad* palette)
{
    if (!dib)
        return false;
    const uint32_t target = PromoteBpp(bpp);
    if (target > header.biBitCount) {
        SetLastError("DecreaseBpp: target BPP greater than source BPP");
        return false;
    }
    if (target == header.biBitCount)
        return true;
    if (!palette) {
        SetLastError("DecreaseBpp: no palette given");
        return false;
    }
    CPicture temp;
    if (!CreateLike(temp, target))
        return false;
    // Uses the requested bpp, not the promoted one: bpp 2 copies 4 colours into a 16-entry palette
    // and leaves the rest black. The palette must hold 1 << bpp entries.
    temp.SetPalette(palette, bpp <= 8 ? (1u << bpp) : 0u);
    const int32_t w = header.biWidth;
    const int32_t h = header.biHeight;
    // Each pixel maps to its nearest entry, and the one-entry cache speeds up runs of equal
    // colours.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            temp.SetPixelColor(x, y, GetPixelColor(x, y));
    // Transfer swaps in the new block, and the old block is freed.
    Transfer(temp);
    return true;
}
