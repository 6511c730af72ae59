// Painting pictures with Qt and capturing Qt images into pictures.
#include "image/picture_qt.h"

#include <QPainter>
#include <QRect>

#include <cstring>

namespace {

// One opaque entry per palette entry, in order; a picture without a palette gives an empty table.
QList<QRgb> ColourTable(const CPicture& picture)
{
    QList<QRgb> table;
    const RgbQuad* palette = picture.GetPalette();
    const uint32_t n = palette ? picture.GetPaletteSize() : 0;
    table.reserve(qsizetype(n));
    for (uint32_t i = 0; i < n; ++i)
        table.append(qRgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue));
    return table;
}

} // namespace

// Picture rows are bottom-up, so image row y comes from picture row height - 1 - y.
QImage ToQImage(const CPicture& picture)
{
    if (!picture.IsValid())
        return {};
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const uint16_t bpp = picture.GetBpp();
    QImage image;
    switch (bpp) {
    case 1: image = QImage(width, height, QImage::Format_Mono); break;
    case 4:
    case 8: image = QImage(width, height, QImage::Format_Indexed8); break;
    // Any other depth is read as 24-bit rows of three bytes per pixel.
    default: image = QImage(width, height, QImage::Format_RGB32); break;
    }
    if (image.isNull())
        return {};
    if (bpp <= 8)
        image.setColorTable(ColourTable(picture));

    for (int y = 0; y < height; ++y) {
        const uint8_t* in = picture.GetBits(uint32_t(height - 1 - y));
        uchar* out = image.scanLine(y);
        switch (bpp) {
        case 1:
            // Both keep the leftmost pixel in the most significant bit, so packed bytes copy
            // unchanged: 10 pixels take 2 bytes.
            std::memcpy(out, in, size_t(width + 7) / 8);
            break;
        case 4:
            // The even pixel is in the high nibble; with width 5 the loop covers pixels 0 to 3,
            // and the odd tail takes pixel 4 from byte 2's high nibble.
            for (int x = 0; x + 1 < width; x += 2) {
                out[x] = in[x / 2] >> 4;
                out[x + 1] = in[x / 2] & 0x0F;
            }
            if (width & 1)
                out[width - 1] = in[width / 2] >> 4;
            break;
        case 8:
            std::memcpy(out, in, size_t(width));
            break;
        default: {
            // Picture bytes run blue, green, red, while qRgb takes red first, so they are read
            // reversed.
            auto* rgb = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x, in += 3)
                rgb[x] = qRgb(in[2], in[1], in[0]);
            break;
        }
        }
    }
    return image;
}

int Stretch(const CPicture& picture, QPainter* painter, int x, int y, int width, int height)
{
    if (!picture.IsValid() || !painter)
        return 0;
    // The whole picture is converted again on each call.
    const QImage image = ToQImage(picture);
    if (image.isNull())
        return 0;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRect(x, y, width, height), image, image.rect());
    return 1;
}

int Draw(const CPicture& picture, QPainter* painter, const QRect& rect)
{
    // right - left and bottom - top of the inclusive QRect edges are its width and height.
    return Stretch(picture, painter, rect.left(), rect.top(), rect.width(), rect.height());
}

// The picture is emptied first, so it stays empty when a later step fails.
bool CreateFromHBITMAP(CPicture& picture, const QImage& image)
{
    if (!picture.Destroy())
        return false;
    if (image.isNull()) {
        picture.SetLastError("GetDIBits failed");
        return false;
    }
    const int width = image.width();
    const int height = image.height();

    QImage source;
    uint32_t bpp = 24;
    // Order matters: any 1-bit order becomes most-significant-first Format_Mono, Indexed8 keeps
    // its palette before the general 8-bit test, and any other 8-bit format becomes Grayscale8.
    if (image.depth() == 1) {
        bpp = 1;
        source = image.convertToFormat(QImage::Format_Mono);
    } else if (image.format() == QImage::Format_Indexed8) {
        bpp = 8;
        source = image;
    } else if (image.depth() == 8) {
        bpp = 8;
        source = image.convertToFormat(QImage::Format_Grayscale8);
    } else if (image.format() == QImage::Format_BGR888) {
        // Already the picture's byte order (a live camera frame): rows are copied as they are.
        source = image;
    } else {
        // Remaining formats, alpha included, become 0xffRRGGBB words.
        source = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!picture.Create(uint32_t(width), uint32_t(height), bpp, 0))
        return false;

    if (bpp <= 8) {
        const QList<QRgb> table = source.colorTable();
        // Grayscale8 has no colour table, so the gray palette is set; other tables are copied only
        // as far as both they and the palette reach.
        if (source.format() == QImage::Format_Grayscale8) {
            picture.SetGrayPalette();
        } else {
            for (qsizetype i = 0; i < table.size() && i < qsizetype(picture.GetPaletteSize()); ++i)
                picture.SetPaletteColor(uint8_t(i), uint8_t(qRed(table[i])),
                                        uint8_t(qGreen(table[i])), uint8_t(qBlue(table[i])));
        }
    }
    // Only the pixel bytes are copied; row padding is not written.
    const size_t rowBytes = bpp == 1 ? size_t(width + 7) / 8 : size_t(width);
    for (int y = 0; y < height; ++y) {
        const uchar* in = source.constScanLine(y);
        uint8_t* out = picture.GetBits(uint32_t(height - 1 - y));
        if (bpp <= 8) {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        if (source.format() == QImage::Format_BGR888) {
            std::memcpy(out, in, size_t(width) * 3);
            continue;
        }
        const auto* rgb = reinterpret_cast<const QRgb*>(in);
        // Each word is split into the picture's blue, green, red order, and its alpha byte is
        // dropped.
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = uint8_t(qBlue(rgb[x]));
            out[1] = uint8_t(qGreen(rgb[x]));
            out[2] = uint8_t(qRed(rgb[x]));
        }
    }
    return true;
}
