/*
 * Builds the files the library tests read, and answers modal dialogs from inside their own event
 * loops. WriteJpeg and WriteBmp share WritePicture, which fills a 24-bit CPicture pixel by pixel
 * and saves it in the requested format. WriteBytes and ReadBytes move raw bytes through QFile.
 * ModalAnswer polls for the active modal widget on a short timer, so it must exist before the call
 * that opens the dialog. ClickButton and Near serve the answer callbacks and the colour checks.
 */
#include "tests/library/library_fixtures.h"

#include "image/picture.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

// Returns false if Create or Save fails; every pixel is set to colour before Save runs.
bool WritePicture(const QString& path, int width, int height, QColor colour, uint32_t type)
{
    CPicture picture;
    // 24 bits per pixel, the depth the header promises for the BMP writer.
    if (picture.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24, type)
        == nullptr)
        return false;
    // Only red, green and blue are copied; the alpha of colour is ignored.
    RgbQuad quad;
    quad.rgbRed = static_cast<uint8_t>(colour.red());
    quad.rgbGreen = static_cast<uint8_t>(colour.green());
    quad.rgbBlue = static_cast<uint8_t>(colour.blue());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, quad);
    }
    // encodeName turns the path into the file-system byte encoding that Save's char pointer takes,
    // so non-ASCII names still work.
    return picture.Save(QFile::encodeName(path).constData(), type);
}

}  // namespace

bool WriteJpeg(const QString& path, int width, int height, QColor colour)
{
    return WritePicture(path, width, height, colour, PICTURE_TYPE_JPG);
}

bool WriteBmp(const QString& path, int width, int height, QColor colour)
{
    return WritePicture(path, width, height, colour, PICTURE_TYPE_BMP);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure; an empty bytes array writes nothing, leaves an empty file
    // and returns true.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ModalAnswer::ModalAnswer(std::function<void(QWidget*)> answer, bool every)
    : m_timer(new QTimer)
{
    // Every 5 ms; the timeouts also fire inside a dialog's nested event loop, which is how answer
    // reaches a dialog whose exec has not returned yet.
    m_timer->setInterval(5);
    // The timer is also the connection's context object, so deleting it in the destructor ends the
    // connection before this object goes away.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, answer, every] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog being answered stays the active modal one until its loop ends.
        if (modal == nullptr || !modal->isVisible() || modal == m_last)
            return;
        // With every false the timer stops before answer runs, so a second modal that answer
        // itself opens is left alone.
        if (!every)
            m_timer->stop();
        // m_last is a QPointer, so once that dialog is destroyed it reads as null and the next
        // dialog is answered even at the same address.
        m_last = modal;
        ++m_answered;
        answer(modal);
    });
    m_timer->start();
}

ModalAnswer::~ModalAnswer()
{
    delete m_timer;
}

void ClickButton(QWidget* button)
{
    // The point is in the button's own coordinates.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

bool Near(QColor a, QColor b, int tolerance)
{
    // Alpha is not compared. Example: (220,20,20) against (215,28,20) with tolerance 10 differs by
    // 5, 8 and 0, so it is near.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}
