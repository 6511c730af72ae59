#include "measure/ui/picture_document.h"

#include "image/picture_commands.h"
#include "image/picture_qt.h"

#include <QFile>

CPictureDocument::CPictureDocument() = default;
CPictureDocument::~CPictureDocument() = default;

bool CPictureDocument::Load(const QString& path)
{
    Clear();
    const QByteArray name = QFile::encodeName(path);
    const uint32_t type = PictureTypeFromName(std::string_view(name.constData(), size_t(name.size())));
    if (type == PICTURE_TYPE_UNKNOWN)
        return false;
    auto image = std::make_unique<CPicture>(name.constData(), type);
    if (!image->IsValid())
        return false;
    auto original = std::make_unique<CPicture>();
    original->Copy(*image);
    if (!original->IsValid())
        return false;
    m_image = std::move(image);
    m_original = std::move(original);
    PictureChanged();
    if (m_cache.isNull()) {
        Clear();
        return false;
    }
    return true;
}

void CPictureDocument::Clear()
{
    m_cache = QImage();
    m_original.reset();
    m_image.reset();
}

QSize CPictureDocument::Size() const
{
    if (!m_image)
        return {0, 0};
    return {m_image->GetWidth(), m_image->GetHeight()};
}

QString CPictureDocument::SizeText() const
{
    if (!m_image)
        return {};
    return QStringLiteral("%1X%2").arg(m_image->GetWidth()).arg(m_image->GetHeight());
}

namespace {

bool RunCommand(CPicture& picture, ImageCommand command)
{
    switch (command) {
    case ImageCommand::Flip: return picture.Flip();
    case ImageCommand::Mirror: return picture.Mirror();
    case ImageCommand::Rotate90CW: return picture.Rotate90CW();
    case ImageCommand::Rotate90CCW: return picture.Rotate90CCW();
    case ImageCommand::GrayScale: return picture.GrayScale();
    case ImageCommand::Invert: return picture.Invert();
    case ImageCommand::Sharpen: return ApplyKernel(picture, kSharpenKernel);
    case ImageCommand::Smooth: return picture.GaussianBlur(kSmoothRadius);
    case ImageCommand::Emboss: return ApplyKernel(picture, kEmbossKernel);
    }
    return false;
}

}  // namespace

bool CPictureDocument::Apply(ImageCommand command)
{
    if (!m_image)
        return false;
    const bool ok = RunCommand(*m_image, command);
    if (ok)
        PictureChanged();
    return ok;
}

bool CPictureDocument::RestoreOriginal()
{
    if (!m_image || !m_original)
        return false;
    m_image->Copy(*m_original);
    PictureChanged();
    return m_image->IsValid();
}

void CPictureDocument::PictureChanged()
{
    if (!m_image) {
        m_cache = QImage();
        return;
    }
    QImage image = ToQImage(*m_image);
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    m_cache = std::move(image);
}
