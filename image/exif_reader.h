// CExifReader: finds the Exif segment among the leading segments of a JPEG stream and reads the
// resolution from its first image directory. Accepts any bytes: every read is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>

class CByteStream;

// What the reader found. Resolutions are pixels per resolution unit, 0 when absent.
struct ExifInfo {
    bool found = false;             // an Exif segment with a valid TIFF header was seen
    double xResolution = 0.0;
    double yResolution = 0.0;
    uint16_t resolutionUnit = 2;    // 1 none, 2 inch (the TIFF default), 3 centimetre
};

class CExifReader {
public:
    // Walks the segments from the stream's current position (which must be the start-of-image
    // marker) up to the first frame or scan, parses the first Exif segment, and puts the stream
    // back where it was. Returns info.found.
    bool Read(CByteStream* stream, ExifInfo& info);

    // Parses the payload of an APP1 segment (starting with "Exif\0\0"). Pure.
    static bool ParseSegment(const uint8_t* data, size_t size, ExifInfo& info);

    // Dots per inch from a resolution and its unit, rounded; 0 when there is no usable value.
    static int32_t DotsPerInch(double resolution, uint16_t unit);
};
