// The first decoded picture of a clip's first video stream, as a packed bitmap (see
// frame_dib.h) that CPicture reads as a bare BMP.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Reads the first frame of the clip at path into frameDib. Returns 0 on success; any other
// value is a failure (1 not a readable clip, 2 no decodable video stream, 3 no frame before
// the end, 4 the frame could not be packed), and frameDib is then left as it was.
int ReadFirstFrame(const QString& path, std::vector<uint8_t>& frameDib);
