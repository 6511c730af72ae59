/*
 * Finds the Exif data of a JPEG stream and reads its resolution fields. Read checks the
 * start-of-image marker and calls FindExif, which steps through the marker segments. FindExif
 * skips every segment but APP1 and hands each APP1 payload to ParseSegment until one parses. Read
 * then seeks the stream back to where it began. ParseSegment detects the byte order, wraps the
 * TIFF body in a TiffView whose Has checks offsets before U16 or U32 read them, and scans the
 * 12-byte entries of the first directory; DotsPerInch turns the value and unit into whole dots per
 * inch.
 */
#include "image/exif_reader.h"

#include "image/byte_stream.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Segments looked at before giving up; a camera file has two or three before its frame.
constexpr int kMaxSegments = 64;
// Fill bytes (0xFF) tolerated before a marker code.
constexpr int kMaxFillBytes = 64;

constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeRational = 5;

// Little- or big-endian reads from a bounds-checked view of the TIFF body.
class TiffView {
public:
    TiffView(const uint8_t* data, size_t size, bool bigEndian)
        : m_data(data), m_size(size), m_bigEndian(bigEndian) {}

    // Written as a subtraction so a huge offset or length cannot wrap around: with m_size 100,
    // offset 96 and length 8 the test is 8 <= 4, which is false.
    bool Has(uint64_t offset, uint64_t length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }
    // No bounds check here; callers keep offsets inside the body, through Has or by the size
    // checks in ParseSegment.
    uint16_t U16(size_t offset) const
    {
        const uint8_t* p = m_data + offset;
        return m_bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                           : static_cast<uint16_t>(p[1] << 8 | p[0]);
    }
    uint32_t U32(size_t offset) const
    {
        const uint8_t* p = m_data + offset;
        return m_bigEndian
                   ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_bigEndian;
};

// A RATIONAL entry's value (its data lies at the offset held in the entry), 0 when unreadable.
double ReadRational(const TiffView& tiff, size_t entry)
{
    // Entry layout: tag at +0, type at +2, count at +4, value or value offset at +8.
    const uint16_t type = tiff.U16(entry + 2);
    const uint32_t count = tiff.U32(entry + 4);
    const uint32_t offset = tiff.U32(entry + 8);
    if (type != kTypeRational || count < 1 || !tiff.Has(offset, 8))
        return 0.0;
    const uint32_t numerator = tiff.U32(offset);
    const uint32_t denominator = tiff.U32(offset + 4);
    // A zero denominator gives 0, the same as an absent value; 72/1 gives 72.0.
    return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
}

bool ReadExact(CByteStream* stream, void* buffer, size_t size)
{
    // Reads one-byte items so the return value is a byte count; a short read counts as failure.
    return stream->Read(buffer, 1, size) == size;
}

// Walks the segments; the stream stands just after the start-of-image marker.
bool FindExif(CByteStream* stream, ExifInfo& info)
{
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        uint8_t byte = 0;
        // Each segment must begin with 0xFF; any other byte ends the search.
        if (!ReadExact(stream, &byte, 1) || byte != 0xFF)
            return false;
        int fill = 0;
        // Extra 0xFF bytes are fill, and the first other byte is the marker code; at most
        // kMaxFillBytes reads are allowed, the code byte included.
        do {
            if (!ReadExact(stream, &byte, 1) || ++fill > kMaxFillBytes)
                return false;
        } while (byte == 0xFF);
        const uint8_t marker = byte;
        // These markers have no length field, so the next marker follows at once.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;   // markers without a length
        if (marker < 0xE0 || marker > 0xEF)
            return false;   // tables, frame, scan or end: the leading segments are over
        uint8_t lengthBytes[2];
        if (!ReadExact(stream, lengthBytes, 2))
            return false;
        // The big-endian length counts its own two bytes: 0x00 0x10 gives length 16 and payload
        // 14.
        const size_t length = size_t(lengthBytes[0]) << 8 | lengthBytes[1];
        if (length < 2)
            return false;
        const size_t payload = length - 2;
        // When ParseSegment rejects an APP1 that is not Exif, the walk goes on, because the whole
        // payload has already been read.
        if (marker == 0xE1 && payload >= 6) {
            std::vector<uint8_t> data(payload);
            if (!ReadExact(stream, data.data(), payload))
                return false;
            if (CExifReader::ParseSegment(data.data(), payload, info))
                return true;
        } else if (payload > 0 && !stream->Seek(static_cast<int32_t>(payload), 1)) {
            return false;
        }
    }
    return false;
}

}  // namespace

bool CExifReader::Read(CByteStream* stream, ExifInfo& info)
{
    // Reset first, so any failure leaves found false and the resolutions at 0.
    info = ExifInfo{};
    if (stream == nullptr)
        return false;
    // Remembered so the stream can be put back; a negative Tell means the position is unknown, and
    // nothing is read.
    const int32_t start = stream->Tell();
    if (start < 0)
        return false;
    uint8_t soi[2];
    if (ReadExact(stream, soi, 2) && soi[0] == 0xFF && soi[1] == 0xD8)
        FindExif(stream, info);
    // The stream goes back to the start whether or not Exif was found; the result of Seek is not
    // checked.
    stream->Seek(start, 0);
    return info.found;
}

bool CExifReader::ParseSegment(const uint8_t* data, size_t size, ExifInfo& info)
{
    static const uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    // Needs the six header bytes plus the 8-byte TIFF header: byte order, the number 42, and the
    // first directory offset.
    if (data == nullptr || size < sizeof kExifHeader + 8 ||
        std::memcmp(data, kExifHeader, sizeof kExifHeader) != 0)
        return false;
    const uint8_t* body = data + sizeof kExifHeader;
    const size_t bodySize = size - sizeof kExifHeader;

    bool bigEndian = false;
    if (body[0] == 'I' && body[1] == 'I')
        bigEndian = false;
    else if (body[0] == 'M' && body[1] == 'M')
        bigEndian = true;
    else
        return false;
    const TiffView tiff(body, bodySize, bigEndian);
    if (tiff.U16(2) != 42)
        return false;

    // Built separately and copied only on success, so an early false return leaves info as the
    // caller passed it.
    ExifInfo result;
    result.found = true;
    const uint32_t directory = tiff.U32(4);
    // A directory offset below 8 would overlap the TIFF header. Such a directory, or one out of
    // range, still reports found with zero resolutions.
    if (directory >= 8 && tiff.Has(directory, 2)) {
        const uint16_t entries = tiff.U16(directory);
        for (uint32_t i = 0; i < entries; ++i) {
            // Computed in 64 bits so i * 12 cannot overflow; the scan stops at the first entry
            // that runs past the body.
            const uint64_t entry = uint64_t(directory) + 2 + uint64_t(i) * 12;
            if (!tiff.Has(entry, 12))
                break;
            const size_t at = static_cast<size_t>(entry);
            switch (tiff.U16(at)) {
            case kTagXResolution:
                result.xResolution = ReadRational(tiff, at);
                break;
            case kTagYResolution:
                result.yResolution = ReadRational(tiff, at);
                break;
            case kTagResolutionUnit:
                // A SHORT value lies inline in the first two bytes of the value field.
                if (tiff.U16(at + 2) == kTypeShort && tiff.U32(at + 4) >= 1)
                    result.resolutionUnit = tiff.U16(at + 8);
                break;
            default:
                break;
            }
        }
    }
    info = result;
    return true;
}

int32_t CExifReader::DotsPerInch(double resolution, uint16_t unit)
{
    // Unit 1 or any unknown unit leaves dpi at 0, so the result is 0.
    double dpi = 0.0;
    if (unit == 2)
        dpi = resolution;
    else if (unit == 3)
        dpi = resolution * 2.54;
    // The JFIF density field holds 16 bits; anything outside is not a real resolution.
    if (!(dpi >= 1.0 && dpi <= 65535.0))
        return 0;
    return static_cast<int32_t>(std::lround(dpi));
}
