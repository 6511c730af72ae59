// CPictureJPG: the JPEG codec. One object serves one load or one save and is discarded after:
// for a load it starts empty with the target's attributes and receives the decoded picture; for
// a save it borrows the picture to be written.
#pragma once

#include "image/exif_reader.h"
#include "image/picture.h"

#include <cstdio>
#include <memory>

class CPictureJPG : public CPicture {
public:
    CPictureJPG();
    ~CPictureJPG() override;

    // Decodes from the stream's current position. One-component files give an 8-bit picture
    // with the identity gray palette, three- and four-component files a 24-bit picture.
    // False with the library's message (or Create's) in lastError.
    bool Decode(CByteStream* stream);
    // Writes a 24-bit picture, or an 8-bit identity-gray one, as a baseline-compatible JFIF at
    // the picture's quality with 4:2:0 sampling and the picture's resolution as density.
    bool Encode(CByteStream* stream);
    // Parses the leading Exif segment, if any, and puts the stream back where it was.
    // True when an Exif segment was found.
    bool DecodeExif(CByteStream* stream);

    // The same on a standard I/O handle, which stays open.
    bool Decode(FILE* file);
    bool Encode(FILE* file);
    bool DecodeExif(FILE* file);

    // What the last DecodeExif found.
    const ExifInfo& GetExifInfo() const { return m_exifInfo; }

private:
    std::unique_ptr<CExifReader> m_exifReader;   // made on first use
    ExifInfo m_exifInfo;
};
