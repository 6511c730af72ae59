/*
 * Holds the open picture in three forms: the shown picture, a copy made at load time that
 * RestoreOriginal copies back, and a Format_RGB32 QImage used for painting. Load, Apply,
 * ApplyThreshold and RestoreOriginal each end in PictureChanged, which rebuilds that image. 24-bit
 * pictures are converted row by row into memory from NewRgb32Image, and other depths go through
 * ToQImage. NewRgb32Image maps its memory with every page provided at once. Each thread keeps its
 * last released mapping, and the next image of exactly the same byte size reuses it.
 */
#include "measure/ui/picture_document.h"

#include "image/picture_commands.h"
#include "image/picture_qt.h"
#include "image/vector_loops.h"
#include "platform/file_name.h"


#include <cstring>

#include <sys/mman.h>

CPictureDocument::CPictureDocument() = default;
CPictureDocument::~CPictureDocument() = default;

bool CPictureDocument::Load(const QString& path)
{
    // Clearing first means any failure below leaves the document empty.
    Clear();
    const QByteArray name = FileNameBytes(path);
    const uint32_t type = PictureTypeFromName(std::string_view(name.constData(), size_t(name.size())));
    // The type comes from the file name alone; an unknown name fails before any decoding.
    if (type == PICTURE_TYPE_UNKNOWN)
        return false;
    auto image = std::make_unique<CPicture>(name.constData(), type);
    if (!image->IsValid())
        return false;
    auto original = std::make_unique<CPicture>();
    original->Copy(*image);
    if (!original->IsValid())
        return false;
    // Both pictures are kept only after each has proved valid.
    m_image = std::move(image);
    m_original = std::move(original);
    PictureChanged();
    // Without a painted image the picture cannot be shown, so the load is undone.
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
    // Uses an uppercase X, unlike the lowercase x of the messages in picture_feature.cpp.
    return QStringLiteral("%1X%2").arg(m_image->GetWidth()).arg(m_image->GetHeight());
}

namespace {

// Returns the operation's own success. The final false is reached only by a value outside the
// enumerators.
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

bool CPictureDocument::ApplyThreshold(uint8_t level)
{
    if (!m_image)
        return false;
    const bool ok = m_image->Threshold(level);
    if (ok)
        PictureChanged();
    return ok;
}

// The painted image is renewed before validity is checked; the result reports whether the copied
// picture is valid.
bool CPictureDocument::RestoreOriginal()
{
    if (!m_image || !m_original)
        return false;
    m_image->Copy(*m_original);
    PictureChanged();
    return m_image->IsValid();
}

namespace {

// Image memory is mapped with all of its pages provided in one request (a picture-sized image
// built page fault by page fault costs many milliseconds on a virtual machine), and the last
// released mapping of each thread is kept for the next image of the same size: opening one
// picture after another then touches no new page.
struct Mapping {
    void* data = nullptr;
    size_t bytes = 0;
};

// When the thread ends, its kept mapping is unmapped.
struct SpareMapping {
    Mapping mapping;
    ~SpareMapping()
    {
        if (mapping.data != nullptr)
            munmap(mapping.data, mapping.bytes);
    }
};

thread_local SpareMapping t_spare;

// QImage's cleanup function runs when the last image sharing the buffer lets go of it. The buffer
// becomes the thread's spare, and any older spare is unmapped first, so at most one spare exists
// per thread. The Mapping allocated in NewRgb32Image is deleted here.
void ReleaseImageMemory(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    if (t_spare.mapping.data != nullptr)
        munmap(t_spare.mapping.data, t_spare.mapping.bytes);
    t_spare.mapping = *mapping;
    delete mapping;
}

// Reuse needs an exact byte match. Two 2560 x 1920 pictures both need 19,660,800 bytes and share
// one mapping. A different size maps fresh memory, and the spare stays kept.
void* MapImageMemory(size_t bytes)
{
    if (t_spare.mapping.data != nullptr && t_spare.mapping.bytes == bytes) {
        void* data = t_spare.mapping.data;
        t_spare.mapping = Mapping{};
        return data;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    // mmap reports failure as MAP_FAILED, not null; callers test for null.
    return data == MAP_FAILED ? nullptr : data;
}

}  // namespace

QImage NewRgb32Image(int width, int height)
{
    // The 32768 limit keeps width x 4 x height within 4 GiB.
    if (width <= 0 || height <= 0 || width > (1 << 15) || height > (1 << 15))
        return {};
    const size_t stride = size_t(width) * 4;
    const size_t bytes = stride * size_t(height);
    void* data = MapImageMemory(bytes);
    // If mapping fails, an ordinary QImage is allocated instead, which may itself be null.
    if (data == nullptr)
        return QImage(width, height, QImage::Format_RGB32);
    // Rows are packed with no padding (stride width x 4), matching the byte count mapped.
    return QImage(static_cast<uchar*>(data), width, height, qsizetype(stride),
                  QImage::Format_RGB32, &ReleaseImageMemory, new Mapping{data, bytes});
}

namespace {

// One row of blue, green, red bytes as 0xFFRRGGBB words.
LENSORA_VECTOR_LOOP
void Bgr24RowToRgb32(const uint8_t* __restrict in, uint32_t* __restrict out, int width)
{
    // Input bytes run blue, green, red, and alpha is forced opaque. For example, the bytes 10, 20,
    // 30 become 0xFF1E140A.
    for (int x = 0; x < width; ++x)
        out[x] = 0xFF000000u | uint32_t(in[3 * x + 2]) << 16 | uint32_t(in[3 * x + 1]) << 8
                 | uint32_t(in[3 * x]);
}

// A 24-bit picture as a top-down Format_RGB32 image.
QImage Rgb32FromBgr24(const CPicture& picture)
{
    // Image row y is read from picture row height-1-y, which reverses the row order.
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    QImage image = NewRgb32Image(width, height);
    // Null when a side is outside 1..32768.
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        Bgr24RowToRgb32(picture.GetBits(uint32_t(height - 1 - y)),
                        reinterpret_cast<uint32_t*>(image.scanLine(y)), width);
    }
    return image;
}

}  // namespace

void CPictureDocument::PictureChanged()
{
    if (!m_image) {
        m_cache = QImage();
        return;
    }
    // The 24-bit case avoids ToQImage's image plus a second conversion.
    if (m_image->GetBpp() == 24) {
        m_cache = Rgb32FromBgr24(*m_image);
        return;
    }
    QImage image = ToQImage(*m_image);
    // A null result from ToQImage stays null in m_cache, which Load treats as a failed load.
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    m_cache = std::move(image);
}
