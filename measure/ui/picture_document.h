// The open picture: the picture as shown, its copy as loaded (the edit history) and the
// picture as a top-down QImage for painting, renewed whenever the picture changes.
#pragma once

#include "image/picture.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// The commands of the Image and Colour menus that change the picture.
enum class ImageCommand {
    Flip,         // rows reversed: upside down
    Mirror,       // left and right exchanged
    Rotate90CW,
    Rotate90CCW,
    GrayScale,
    Invert,
    Sharpen,      // 3 x 3 sharpen kernel, divisor 7, offset 0
    Smooth,       // Gaussian blur, radius 1.0
    Emboss,       // 3 x 3 emboss kernel, divisor -1, offset 127
};

// A Format_RGB32 image of width x height (contents undefined) whose pages are all provided at
// once; null when either side is not in 1..32768.
QImage NewRgb32Image(int width, int height);

class CPictureDocument {
public:
    CPictureDocument();
    ~CPictureDocument();
    CPictureDocument(const CPictureDocument&) = delete;
    CPictureDocument& operator=(const CPictureDocument&) = delete;

    // Loads the picture at path by the last three characters of the path ("bmp" as BMP, "jpg"
    // as JPEG, any case) and makes the copy as loaded. False, leaving the document empty, when
    // the name has neither ending or the file does not decode.
    bool Load(const QString& path);
    // Releases the picture, its copy and the painted image.
    void Clear();

    bool IsLoaded() const { return m_image != nullptr; }
    // The shown picture and the copy as loaded; null while empty.
    CPicture* Picture() const { return m_image.get(); }
    CPicture* Original() const { return m_original.get(); }
    // The shown picture as a Format_RGB32 image; null while empty.
    const QImage& Image() const { return m_cache; }
    // Size of the shown picture in pixels; (0, 0) while empty.
    QSize Size() const;
    // Width "X" height of the shown picture ("2560X1920"); empty while empty.
    QString SizeText() const;

    // Runs the command on the shown picture, renews the painted image when it succeeded, and
    // returns the operation's result (false without a picture; a failed operation leaves the
    // picture as it was).
    bool Apply(ImageCommand command);
    // The Threshold command: the shown picture becomes 1 bit, black up to level and white above
    // it; renews the painted image and returns the operation's result like Apply.
    bool ApplyThreshold(uint8_t level);
    // The whole history step back: the shown picture becomes the copy as loaded, size included.
    bool RestoreOriginal();

private:
    // Renews the painted image after the shown picture changed.
    void PictureChanged();

    std::unique_ptr<CPicture> m_image;
    std::unique_ptr<CPicture> m_original;
    QImage m_cache;
};
