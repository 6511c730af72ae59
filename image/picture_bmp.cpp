// CPictureBMP: reading and writing Windows bitmap files.
#include "image/picture_bmp.h"

#include "image/byte_stream.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint16_t kFileType = 0x4D42;   // "BM"
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kOs2HeaderSize = 64;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bytes of one uncompressed row of `bitCount` bits per pixel, padded to 4 bytes; 64-bit so that
// header values from a file can never wrap.
int64_t RowBytes(int64_t bitCount, int64_t width)
{
    return ((bitCount * width + 31) / 32) * 4;
}

// RowBytes(bitCount, width) * rows, saturated to the int64 range.
int64_t ImageBytes(int64_t bitCount, int64_t width, int64_t rows)
{
    const int64_t row = RowBytes(bitCount, width);
    int64_t total;
    if (__builtin_mul_overflow(row, rows, &total))
        return (row < 0) != (rows < 0) ? INT64_MIN : INT64_MAX;
    return total;
}

// Reads `count` bytes and throws them away; false when the stream ended first.
bool Skip(CByteStream& stream, uint64_t count)
{
    uint8_t scratch[1024];
    while (count > 0) {
        const size_t n = size_t(std::min<uint64_t>(count, sizeof scratch));
        if (stream.Read(scratch, 1, n) != n)
            return false;
        count -= n;
    }
    return true;
}

// Reads up to `count` bytes into `target` and zeroes what the stream could not deliver.
void ReadOrZero(CByteStream& stream, uint8_t* target, size_t count)
{
    const size_t got = stream.Read(target, 1, count);
    if (got < count)
        std::memset(target + got, 0, count - got);
}

// Pixel rows the RLE decoders write into: `rows` rows of `stride` bytes, bottom row first.
struct RleTarget {
    uint8_t* bits;
    uint32_t stride;
    uint32_t rows;

    // Byte at (column, row), or null outside the rows.
    uint8_t* At(int64_t column, int64_t row) const
    {
        if (column < 0 || row < 0 || column >= stride || row >= rows)
            return nullptr;
        return bits + size_t(row) * stride + size_t(column);
    }
};

// Bytes of a stream read in blocks, for the byte-at-a-time RLE decoders.
class ByteReader {
public:
    explicit ByteReader(CByteStream& stream) : m_stream(stream) {}
    bool Next(uint8_t& byte)
    {
        if (m_next == m_end) {
            m_end = m_stream.Read(m_block, 1, sizeof m_block);
            m_next = 0;
            if (m_end == 0)
                return false;
        }
        byte = m_block[m_next++];
        return true;
    }

private:
    CByteStream& m_stream;
    uint8_t m_block[4096];
    size_t m_next = 0;
    size_t m_end = 0;
};

// RLE8: runs and literal runs of bytes; data aimed outside the rows is read and dropped.
void DecodeRle8(CByteStream& stream, const RleTarget& target)
{
    ByteReader in(stream);
    int64_t row = 0;
    int64_t column = 0;
    uint8_t status;
    uint8_t value;
    while (row < target.rows && in.Next(status)) {
        if (status != 0) {
            if (!in.Next(value))
                return;
            for (uint32_t i = 0; i < status && column < target.stride; ++i, ++column) {
                if (uint8_t* p = target.At(column, row))
                    *p = value;
            }
            continue;
        }
        uint8_t command;
        if (!in.Next(command))
            return;
        if (command == 0) {
            column = 0;
            ++row;
        } else if (command == 1) {
            return;
        } else if (command == 2) {
            uint8_t dx, dy;
            if (!in.Next(dx) || !in.Next(dy))
                return;
            column += dx;
            row += dy;
        } else {
            for (uint32_t i = 0; i < command; ++i, ++column) {
                if (!in.Next(value))
                    return;
                if (uint8_t* p = target.At(column, row))
                    *p = value;
            }
            if ((command & 1) && !in.Next(value))
                return;
        }
    }
}

// RLE4: pixels are nibbles, the high half of a byte first.
void DecodeRle4(CByteStream& stream, const RleTarget& target)
{
    ByteReader in(stream);
    int64_t row = 0;
    int64_t column = 0;
    bool low = false;
    const auto put = [&](uint8_t pixel) {
        uint8_t* p = target.At(column, row);
        if (!low) {
            if (p)
                *p = uint8_t(pixel << 4);
        } else {
            if (p)
                *p = uint8_t(*p | pixel);
            ++column;
        }
        low = !low;
    };
    uint8_t status;
    uint8_t value;
    while (row < target.rows && in.Next(status)) {
        if (status != 0) {
            if (!in.Next(value))
                return;
            for (uint32_t i = 0; i < status; ++i)
                put((i & 1) ? (value & 0x0F) : (value >> 4));
            continue;
        }
        uint8_t command;
        if (!in.Next(command))
            return;
        if (command == 0) {
            column = 0;
            low = false;
            ++row;
        } else if (command == 1) {
            return;
        } else if (command == 2) {
            uint8_t dx, dy;
            if (!in.Next(dx) || !in.Next(dy))
                return;
            column += dx / 2;
            row += dy;
        } else {
            if (!in.Next(value))
                return;
            for (uint32_t i = 0; i < command; ++i) {
                put((i & 1) ? (value & 0x0F) : (value >> 4));
                if ((i & 1) && i + 1 < command && !in.Next(value))
                    return;
            }
            if ((((command + 1u) / 2) & 1) && !in.Next(value))
                return;
        }
    }
}

struct BitMasks {
    uint32_t red;
    uint32_t green;
    uint32_t blue;
};

// Three little-endian masks: red, green, blue. Missing masks read as 0 (channel always 0).
BitMasks ReadMasks(CByteStream& stream)
{
    uint8_t raw[12] = {};
    stream.Read(raw, 1, sizeof raw);
    return BitMasks{Le32(raw), Le32(raw + 4), Le32(raw + 8)};
}

// One colour channel of a bit-field pixel: the mask, where its lowest bit lies and how many
// bits it spans. A zero mask gives a channel that is always 0.
struct Channel {
    uint32_t mask;
    int shift;
    int width;

    explicit Channel(uint32_t m)
        : mask(m), shift(m ? std::countr_zero(m) : 0), width(std::bit_width(m >> shift)) {}

    // The channel of `pixel` as 8 bits: narrower channels fill the upper bits, wider ones
    // keep their upper 8 bits (5 bits 11111 -> 248, 6 bits 111111 -> 252).
    uint8_t operator()(uint32_t pixel) const
    {
        const uint32_t value = (pixel & mask) >> shift;
        return uint8_t(width <= 8 ? value << (8 - width) : value >> (width - 8));
    }
};

// Widens 16-bit rows (sourceStride bytes each) held at the start of `bits` into 24-bit rows of
// `stride` bytes, in place: the rows and pixels are processed from the last to the first, and
// every 24-bit target lies at or after its 16-bit source. Row padding is zeroed.
void Widen16(uint8_t* bits, size_t sourceStride, size_t stride, uint32_t width, uint32_t height,
             const BitMasks& m)
{
    const Channel red(m.red), green(m.green), blue(m.blue);
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* source = bits + y * sourceStride;
        uint8_t* target = bits + y * stride;
        for (uint32_t x = width; x-- > 0;) {
            const uint32_t w = Le16(source + 2 * size_t(x));
            uint8_t* p = target + 3 * size_t(x);
            p[0] = blue(w);
            p[1] = green(w);
            p[2] = red(w);
        }
        std::memset(target + 3 * size_t(width), 0, stride - 3 * size_t(width));
    }
}

// Narrows packed 32-bit pixels (width * 4 bytes per row) into 24-bit rows of `stride` bytes;
// row padding is zeroed.
void Narrow32(const uint8_t* source, uint8_t* bits, size_t stride, uint32_t width,
              uint32_t height, const BitMasks& m)
{
    const Channel red(m.red), green(m.green), blue(m.blue);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + size_t(y) * width * 4;
        uint8_t* out = bits + size_t(y) * stride;
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
            const uint32_t pixel = Le32(in);
            out[0] = blue(pixel);
            out[1] = green(pixel);
            out[2] = red(pixel);
        }
        std::memset(out, 0, stride - 3 * size_t(width));
    }
}

} // namespace

bool CPictureBMP::Decode(CByteStream* stream)
{
    if (!stream) {
        SetLastError("null file handler");
        return false;
    }
    const int64_t start = std::max<int32_t>(stream->Tell(), 0);

    uint8_t raw[kInfoHeaderSize];
    if (stream->Read(raw, 1, 14) != 14) {
        SetLastError("Not a BMP");
        return false;
    }
    uint32_t offBits = 0;
    if (Le16(raw) == kFileType)
        offBits = Le32(raw + 10);
    else
        stream->Seek(int32_t(start), 0);

    // The information header: its length first, then as much of it as this reader uses.
    if (stream->Read(raw, 1, 4) != 4) {
        SetLastError("Error reading BMP info");
        return false;
    }
    const uint32_t headerSize = Le32(raw);
    const size_t rest = headerSize == kCoreHeaderSize ? 8 : kInfoHeaderSize - 4;
    if (stream->Read(raw + 4, 1, rest) != rest) {
        SetLastError("Error reading BMP info");
        return false;
    }
    BitmapInfoHeader info{};
    const bool core = headerSize == kCoreHeaderSize;
    if (core) {
        info.biSize = kCoreHeaderSize;
        info.biWidth = Le16(raw + 4);
        info.biHeight = Le16(raw + 6);
        info.biPlanes = Le16(raw + 8);
        info.biBitCount = Le16(raw + 10);
    } else {
        std::memcpy(&info, raw, sizeof info);
        if (headerSize == kOs2HeaderSize) {
            stream->Seek(kOs2HeaderSize - kInfoHeaderSize, 1);
        } else if (headerSize > kInfoHeaderSize) {
            const int64_t full = ImageBytes(info.biBitCount, info.biWidth,
                                            std::abs(int64_t(info.biHeight)));
            if (int64_t(info.biSizeImage) < full || info.biPlanes != 1 || info.biClrUsed != 0
                || headerSize - kInfoHeaderSize > uint32_t(INT32_MAX)) {
                SetLastError("Error reading BMP info");
                return false;
            }
            // Bit-field masks sit at offset 40 of the longer headers; everything else
            // (palette or rows) follows the whole header.
            if (info.biCompression != BI_BITFIELDS)
                stream->Seek(int32_t(headerSize - kInfoHeaderSize), 1);
        } else if (headerSize != kInfoHeaderSize) {
            SetLastError("Error reading BMP info");
            return false;
        }
    }
    if (info.biSizeImage == 0) {
        const int64_t full = ImageBytes(info.biBitCount, info.biWidth, info.biHeight);
        info.biSizeImage = uint32_t(std::clamp<int64_t>(full, 0, UINT32_MAX));
    }
    if (info.biClrUsed == 0 && info.biBitCount <= 8)
        info.biClrUsed = 1u << info.biBitCount;

    const bool topDown = info.biHeight < 0;
    const int64_t height = std::abs(int64_t(info.biHeight));
    const int64_t width = info.biWidth;
    // Negative or oversized dimensions reach Create as values it refuses.
    const auto toCreate = [](int64_t v) {
        return v < 0 || v > INT32_MAX ? uint32_t(UINT32_MAX) : uint32_t(v);
    };
    if (!Create(toCreate(width), toCreate(height), info.biBitCount, PICTURE_TYPE_BMP))
        return false;

    if (RgbQuad* palette = GetPalette()) {
        const uint32_t entryBytes = core ? 3 : 4;
        const uint32_t stored = std::min(info.biClrUsed, GetPaletteSize());
        uint8_t table[256 * 4];
        const size_t got = stream->Read(table, entryBytes, stored);
        for (size_t i = 0; i < got; ++i) {
            const uint8_t* e = table + i * entryBytes;
            palette[i] = RgbQuad{e[0], e[1], e[2], 0};
        }
        if (got == stored && info.biClrUsed > stored)
            Skip(*stream, uint64_t(info.biClrUsed - stored) * entryBytes);
        nearestCached = false;
    }

    const auto seekToData = [&] {
        if (offBits == 0)
            return true;
        const int64_t target = start + int64_t(offBits);
        return target <= INT32_MAX && stream->Seek(int32_t(target), 0);
    };
    const size_t pixelBytes = GetHeader().biSizeImage;
    bool zeroRows = false;

    switch (info.biBitCount) {
    case 1:
    case 4:
    case 8:
        if (info.biCompression != BI_RGB && info.biCompression != BI_RLE8
            && info.biCompression != BI_RLE4) {
            Destroy();
            SetLastError("compression type not supported");
            return false;
        }
        if (!seekToData()) {
            zeroRows = true;
        } else if (info.biCompression == BI_RGB) {
            ReadOrZero(*stream, bits, pixelBytes);
        } else {
            std::memset(bits, 0, pixelBytes);
            const RleTarget rle{bits, stride, uint32_t(height)};
            if (info.biCompression == BI_RLE8)
                DecodeRle8(*stream, rle);
            else
                DecodeRle4(*stream, rle);
        }
        break;
    case 24:
        if (info.biCompression != BI_RGB) {
            Destroy();
            SetLastError("unknown compression");
            return false;
        }
        if (seekToData())
            ReadOrZero(*stream, bits, pixelBytes);
        else
            zeroRows = true;
        break;
    case 16: {
        BitMasks masks{0x7C00, 0x3E0, 0x1F};
        if (info.biCompression == BI_BITFIELDS)
            masks = ReadMasks(*stream);
        if (!seekToData()) {
            zeroRows = true;
            break;
        }
        // Rows of 16-bit pixels fit inside the 24-bit rows, so they are read into the
        // pixel area and widened in place from the last pixel to the first.
        const size_t sourceStride = size_t(RowBytes(16, width));
        ReadOrZero(*stream, bits, sourceStride * size_t(height));
        Widen16(bits, sourceStride, stride, uint32_t(width), uint32_t(height), masks);
        break;
    }
    case 32: {
        BitMasks masks{0xFF0000, 0xFF00, 0xFF};
        if (info.biCompression == BI_BITFIELDS)
            masks = ReadMasks(*stream);
        if (info.biCompression != BI_RGB && info.biCompression != BI_BITFIELDS) {
            Destroy();
            SetLastError("unknown compression");
            return false;
        }
        if (!seekToData()) {
            zeroRows = true;
            break;
        }
        const size_t sourceBytes = size_t(width) * size_t(height) * 4;
        std::unique_ptr<uint8_t[]> source(new (std::nothrow) uint8_t[sourceBytes]);
        if (!source) {
            Destroy();
            SetLastError("can't allocate memory");
            return false;
        }
        ReadOrZero(*stream, source.get(), sourceBytes);
        Narrow32(source.get(), bits, stride, uint32_t(width), uint32_t(height), masks);
        break;
    }
    default:
        zeroRows = true;
        break;
    }
    if (zeroRows)
        std::memset(bits, 0, pixelBytes);
    if (topDown)
        Flip();
    return true;
}

bool CPictureBMP::Encode(CByteStream* stream)
{
    if (!stream) {
        SetLastError("null file handler");
        return false;
    }
    if (!IsValid()) {
        SetLastError("null image!!!");
        return false;
    }
    const uint32_t paletteBytes = 4 * GetPaletteSize();
    uint8_t fileHeader[14] = {'B', 'M'};
    const uint32_t offBits = 14 + kInfoHeaderSize + paletteBytes;
    const uint32_t fileSize = offBits + GetHeader().biSizeImage;
    for (int i = 0; i < 4; ++i) {
        fileHeader[2 + i] = uint8_t(fileSize >> (8 * i));
        fileHeader[10 + i] = uint8_t(offBits >> (8 * i));
    }
    RefreshHeaderCopy();
    const size_t blockBytes = GetDibSize();
    if (stream->Write(fileHeader, 1, sizeof fileHeader) != sizeof fileHeader
        || stream->Write(GetDib(), 1, blockBytes) != blockBytes) {
        SetLastError("BMP write error");
        return false;
    }
    return true;
}
