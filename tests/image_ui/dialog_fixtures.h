// Picture files made by the dialog tests themselves.
#pragma once

#include "image/picture.h"

#include <QFile>
#include <QString>

#include <functional>

// Writes a 24-bit BMP of width x height whose pixel (x, y from the top) has the colour
// colour(x, y); false when it cannot be written.
inline bool WriteBmp(const QString& path, int width, int height,
                     const std::function<RgbQuad(int, int)>& colour)
{
    CPicture picture;
    if (picture.Create(uint32_t(width), uint32_t(height), 24, PICTURE_TYPE_BMP) == nullptr)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, height - 1 - y, colour(x, y));
    return picture.Save(QFile::encodeName(path).constData(), PICTURE_TYPE_BMP);
}

inline RgbQuad Rgb(int red, int green, int blue)
{
    RgbQuad quad;
    quad.rgbRed = uint8_t(red);
    quad.rgbGreen = uint8_t(green);
    quad.rgbBlue = uint8_t(blue);
    return quad;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
