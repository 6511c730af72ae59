// CPictureBMP: the BMP codec. One object serves one load or one save and is discarded after:
// for a load it starts empty with the target's attributes and receives the decoded picture; for
// a save it borrows the picture to be written.
#pragma once

#include "image/picture.h"

class CPictureBMP : public CPicture {
public:
    CPictureBMP() : CPicture(PICTURE_TYPE_BMP) {}

    // Reads a BMP file (or a bare bitmap that starts with its information header) from the
    // stream's current position. Headers of 12, 40, 64 and other lengths above 40 bytes; 1-, 4-
    // and 8-bit rows plain or RLE-compressed; 16- and 32-bit rows with or without bit fields,
    // stored as 24 bits. Rows a short file leaves unread are black (zero).
    bool Decode(CByteStream* stream);
    // Writes the file header, the 40-byte information header, the palette and the rows.
    bool Encode(CByteStream* stream);
};
