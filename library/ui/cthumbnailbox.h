// Control 1001: the black box that shows a thumbnail of the selected library file, stretched
// to the whole box (proportions not kept).
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class CPicture;

class CThumbnailBox : public QFrame {
    Q_OBJECT
public:
    explicit CThumbnailBox(QWidget* parent = nullptr);
    ~CThumbnailBox() override;

    // Kinds of ShowPreview.
    static constexpr int kClipFrame = 1;
    static constexpr int kPictureFile = 3;

    // Kind 3: decodes the JPEG file at path and shows it. When it is not a regular file or
    // does not decode, the box
    // holds no picture (it paints black from its next repaint on) and the message box
    // "Image Loaded fail!" is shown. True when shown.
    bool ShowPicture(const QString& path);
    // Kind 1: shows a packed device-independent bitmap (a BMP without its file header) of size
    // bytes, with the same failure handling.
    bool ShowFrame(const uint8_t* dib, uint32_t size);

    // The thumbnail picture as decoded, or nullptr.
    const CPicture* Preview() const { return m_pPreview.get(); }
    // Forgets the thumbnail picture (the box paints black from its next repaint on).
    void ReleasePreview();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Show(std::unique_ptr<CPicture> picture);
    void ScaleToBox();

    std::unique_ptr<CPicture> m_pPreview;
    // The thumbnail at the box's size, made when the picture or the size changes.
    QImage m_scaled;
};
