/*
 * Decodes a picture into a CPicture, keeps it as the preview, and keeps a copy stretched to the
 * box's size, which paintEvent draws; with no copy the box paints black. ShowPicture and ShowFrame
 * drop the old preview and hand a new CPicture to Show. On an invalid picture, Show clears both
 * the preview and the copy, then runs a modal message box. ScaleToBox runs again on every resize,
 * so the copy follows size().
 */
#include "library/ui/cthumbnailbox.h"

#include "image/picture.h"
#include "image/picture_qt.h"
#include "platform/file_name.h"
#include "settings/text_lookup.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>

#include <sys/stat.h>

CThumbnailBox::CThumbnailBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("c1001"));
    // paintEvent covers every pixel, either with the black fill or with an image scaled to exactly
    // size(), so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

CThumbnailBox::~CThumbnailBox() = default;

bool CThumbnailBox::ShowPicture(const QString& path)
{
    m_pPreview.reset();
    // Only a regular file is read: a pipe or a device under a picture's name would block the
    // window or never end.
    const QByteArray name = FileNameBytes(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return Show(std::make_unique<CPicture>());
    return Show(std::make_unique<CPicture>(name.constData(), PICTURE_TYPE_JPG));
}

bool CThumbnailBox::ShowFrame(const uint8_t* dib, uint32_t size)
{
    m_pPreview.reset();
    if (dib == nullptr)
        return Show(std::make_unique<CPicture>());
    return Show(std::make_unique<CPicture>(dib, size, PICTURE_TYPE_BMP));
}

void CThumbnailBox::ReleasePreview()
{
    m_pPreview.reset();
    m_scaled = QImage();
}

bool CThumbnailBox::Show(std::unique_ptr<CPicture> picture)
{
    if (!picture->IsValid()) {
        ReleasePreview();
        // The black repaint is only scheduled here; the message box's event loop can carry it out
        // while the box is open.
        update();
        const QString text = LookUpText(QStringLiteral("Image Loaded fail!"), kTextCapacity,
                                        QStringLiteral("Image Loaded fail!"));
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                        QMessageBox::Ok, window());
        box.setObjectName(QStringLiteral("thumbnailMessage"));
        box.exec();
        return false;
    }
    m_pPreview = std::move(picture);
    ScaleToBox();
    // Paints at once rather than waiting for the event loop.
    repaint();
    return true;
}

void CThumbnailBox::ScaleToBox()
{
    m_scaled = QImage();
    // With no picture or a zero-sized box nothing is scaled; the next resizeEvent scales again.
    if (m_pPreview == nullptr || width() <= 0 || height() <= 0)
        return;
    const QImage image = ToQImage(*m_pPreview);
    if (!image.isNull())
        m_scaled = image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void CThumbnailBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    ScaleToBox();
}

void CThumbnailBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_scaled.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, m_scaled);
}
