// Painting pictures with Qt and capturing Qt images into pictures: the only part of the picture
// code that knows a window system.
#pragma once

#include "image/picture.h"

#include <QImage>

class QPainter;
class QRect;

// Draws the whole picture into the rectangle (x, y, width, height) with nearest-neighbour
// scaling; proportions are not kept. Returns 1 when drawn, 0 for an empty picture or no painter.
// Leaves smooth pixmap transformation switched off on the painter.
int Stretch(const CPicture& picture, QPainter* painter, int x, int y, int width, int height);

// Stretch into the rectangle: its left and top, width and height.
int Draw(const CPicture& picture, QPainter* painter, const QRect& rect);

// Makes `picture` a copy of the image: 1-bit images become 1-bit pictures with the image's two
// colours, indexed and gray 8-bit images 8-bit pictures with their palette, everything else
// (screen images of 16, 24 or 32 bits) a 24-bit picture (BGR888 images row by row, without a
// conversion); type 0. The old content is released
// first. False with "GetDIBits failed" for a null image, false with Create's message when the
// picture cannot be made.
bool CreateFromHBITMAP(CPicture& picture, const QImage& image);

// The picture as a top-down image for painting: 1-bit as Format_Mono, 4- and 8-bit as
// Format_Indexed8 with the picture's palette, 24-bit as Format_RGB32. Null for an empty picture.
QImage ToQImage(const CPicture& picture);
