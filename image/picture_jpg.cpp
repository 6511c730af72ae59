#include "image/picture_jpg.h"

#include "image/byte_stream.h"
#include "image/file_stream.h"
#include "image/jpeg_bridge.h"

#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <type_traits>

// Library errors leave through longjmp. Everything between the setjmp in Decompress / Compress
// and the library call that fails is plain C data or a C++ frame without destructors, and the
// library object is destroyed by the caller of those functions on both paths.

namespace {

// Rows handed to the library per call: it converts a whole row group at a time.
constexpr int kRowsPerCall = 16;

struct JpegErrorContext {
    jpeg_error_mgr manager;   // first: the library's `err` pointer doubles as ours
    std::jmp_buf jump;
    CPicture* picture;        // receives the message
};
static_assert(std::is_trivially_destructible_v<JpegErrorContext>);

[[noreturn]] void ExitWithMessage(j_common_ptr cinfo)
{
    auto* context = reinterpret_cast<JpegErrorContext*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    context->picture->SetLastError(text);
    std::longjmp(context->jump, 1);
}

// Warnings (a premature end of the file, corrupt data) never stop decoding and are shown nowhere.
void DiscardMessage(j_common_ptr)
{
}

// Real progressive files have about ten scans. Every scan walks the whole picture, so a small
// file made of thousands of empty scans would keep a decoder busy for minutes.
constexpr int kMaxScans = 500;

void LimitScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor ||
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans)
        return;
    auto* context = reinterpret_cast<JpegErrorContext*>(cinfo->err);
    context->picture->SetLastError("JPEG file has more than 500 scans");
    std::longjmp(context->jump, 1);
}

jpeg_error_mgr* InstallErrorContext(JpegErrorContext& context, CPicture* picture)
{
    jpeg_std_error(&context.manager);
    context.manager.error_exit = ExitWithMessage;
    context.manager.output_message = DiscardMessage;
    context.picture = picture;
    return &context.manager;
}

// Four samples with the black sample last become blue, green, red scaled by it.
void StoreCmykRow(const JSAMPLE* samples, uint8_t* row, uint32_t pixels)
{
    for (uint32_t x = 0; x < pixels; ++x, samples += 4, row += 3) {
        const unsigned black = samples[3];
        row[0] = static_cast<uint8_t>(black * samples[2] / 255);
        row[1] = static_cast<uint8_t>(black * samples[1] / 255);
        row[2] = static_cast<uint8_t>(black * samples[0] / 255);
    }
}

// Reads all scanlines, top row first, into the picture's rows from the last one down.
void ReadRows(CPicture& picture, jpeg_decompress_struct& cinfo)
{
    const uint32_t height = cinfo.output_height;
    const uint32_t stride = picture.GetStride();
    const size_t rowLength = size_t(cinfo.output_width) * size_t(cinfo.output_components);

    if (rowLength <= stride) {
        // Gray, blue-green-red and any layout that fits: straight into the picture's rows.
        JSAMPROW rows[kRowsPerCall];
        while (cinfo.output_scanline < height) {
            const JDIMENSION first = cinfo.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = picture.GetBits(height - 1 - (first + i));
            if (jpeg_read_scanlines(&cinfo, rows, count) == 0)
                return;
        }
        return;
    }

    JSAMPARRAY samples = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                    JPOOL_IMAGE,
                                                    static_cast<JDIMENSION>(rowLength),
                                                    kRowsPerCall);
    const uint32_t cmykPixels = std::min<uint32_t>(cinfo.output_width, stride / 3);
    while (cinfo.output_scanline < height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = jpeg_read_scanlines(&cinfo, samples, kRowsPerCall);
        if (count == 0)
            return;
        for (JDIMENSION i = 0; i < count; ++i) {
            uint8_t* row = picture.GetBits(height - 1 - (first + i));
            if (cinfo.output_components == 4)
                StoreCmykRow(samples[i], row, cmykPixels);
            else
                std::copy_n(samples[i], stride, row);
        }
    }
}

bool ReadPicture(CPicture& picture, jpeg_decompress_struct& cinfo)
{
    jpeg_read_header(&cinfo, TRUE);
    // Full size and direct colour are the library's defaults. Colour comes in the picture's
    // own blue-green-red order, the same samples as red-green-blue exchanged afterwards.
    if (cinfo.out_color_space == JCS_RGB)
        cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&cinfo);

    // The picture is made before the library decodes anything, so a picture too large to hold
    // fails before a progressive file is read into memory.
    if (picture.Create(cinfo.output_width, cinfo.output_height,
                       8u * static_cast<uint32_t>(cinfo.output_components),
                       PICTURE_TYPE_JPG) == nullptr)
        return false;
    if (cinfo.out_color_space == JCS_GRAYSCALE)
        picture.SetGrayPalette();

    jpeg_start_decompress(&cinfo);
    ReadRows(picture, cinfo);
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool Decompress(CPicture& picture, jpeg_decompress_struct& cinfo, JpegErrorContext& errors,
                jpeg_progress_mgr& progress, CJpegBridge& bridge)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    bridge.AttachSource(&cinfo);
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    return ReadPicture(picture, cinfo);
}

void WritePicture(const CPicture& picture, bool gray, int quality, jpeg_compress_struct& cinfo)
{
    const uint32_t height = static_cast<uint32_t>(picture.GetHeight());
    cinfo.image_width = static_cast<JDIMENSION>(picture.GetWidth());
    cinfo.image_height = height;
    // Colour rows are read in the picture's blue-green-red order; the library converts exactly
    // as for red-green-blue rows.
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, FALSE);
    // jpeg_set_defaults allocates all MAX_COMPONENTS entries, so 1 and 2 exist for gray too.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = 1;
    cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = 1;
    cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(std::clamp(picture.GetXDPI(), 1, 65535));
    cinfo.Y_density = static_cast<UINT16>(std::clamp(picture.GetYDPI(), 1, 65535));
    jpeg_start_compress(&cinfo, TRUE);

    JSAMPROW rows[kRowsPerCall];
    while (cinfo.next_scanline < height) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = picture.GetBits(height - 1 - (first + i));
        if (jpeg_write_scanlines(&cinfo, rows, count) == 0)
            break;
    }
    jpeg_finish_compress(&cinfo);
}

bool Compress(const CPicture& picture, bool gray, int quality, jpeg_compress_struct& cinfo,
              JpegErrorContext& errors, CJpegBridge& bridge)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_compress(&cinfo);
    bridge.AttachDestination(&cinfo);
    WritePicture(picture, gray, quality, cinfo);
    return true;
}

// The picture's quality rounded to a whole number the library accepts.
int WholeQuality(float quality)
{
    if (std::isnan(quality))
        return 90;
    return static_cast<int>(std::lround(std::clamp(quality, 0.0f, 100.0f)));
}

}  // namespace

CPictureJPG::CPictureJPG() : CPicture(PICTURE_TYPE_JPG)
{
}

CPictureJPG::~CPictureJPG() = default;

bool CPictureJPG::Decode(CByteStream* stream)
{
    if (stream == nullptr) {
        SetLastError("null file handler");
        return false;
    }
    DecodeExif(stream);

    CJpegBridge bridge(stream);
    JpegErrorContext errors;
    jpeg_progress_mgr progress{};
    jpeg_decompress_struct cinfo{};
    cinfo.err = InstallErrorContext(errors, this);
    const bool decoded = Decompress(*this, cinfo, errors, progress, bridge);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded) {
        Destroy();
        return false;
    }

    if (m_exifInfo.found) {
        const int32_t dpiX = CExifReader::DotsPerInch(m_exifInfo.xResolution,
                                                      m_exifInfo.resolutionUnit);
        const int32_t dpiY = CExifReader::DotsPerInch(m_exifInfo.yResolution,
                                                      m_exifInfo.resolutionUnit);
        if (dpiX > 0 && dpiY > 0) {
            SetXDPI(dpiX);
            SetYDPI(dpiY);
        }
    }
    return true;
}

bool CPictureJPG::Encode(CByteStream* stream)
{
    if (stream == nullptr) {
        SetLastError("null file handler");
        return false;
    }
    if (!IsValid()) {
        SetLastError("null image!!!");
        return false;
    }
    // Only 24-bit rows and 8-bit identity-gray rows are samples the library can take as they
    // are; a 1- or 4-bit picture whose short palette happens to be an identity ramp is refused
    // too, as its rows are narrower than one byte per pixel.
    const bool gray = GetBpp() == 8 && IsGrayScale();
    if (GetBpp() != 24 && !gray) {
        SetLastError("JPEG can save only RGB or GreyScale images");
        return false;
    }

    CJpegBridge bridge(stream);
    JpegErrorContext errors;
    jpeg_compress_struct cinfo{};
    cinfo.err = InstallErrorContext(errors, this);
    const bool encoded = Compress(*this, gray, WholeQuality(quality), cinfo, errors, bridge);
    jpeg_destroy_compress(&cinfo);
    return encoded;
}

bool CPictureJPG::DecodeExif(CByteStream* stream)
{
    if (!m_exifReader)
        m_exifReader = std::make_unique<CExifReader>();
    return m_exifReader->Read(stream, m_exifInfo);
}

bool CPictureJPG::Decode(FILE* file)
{
    if (file == nullptr) {
        SetLastError("null file handler");
        return false;
    }
    CFileStream stream(file);
    return Decode(&stream);
}

bool CPictureJPG::Encode(FILE* file)
{
    if (file == nullptr) {
        SetLastError("null file handler");
        return false;
    }
    CFileStream stream(file);
    return Encode(&stream);
}

bool CPictureJPG::DecodeExif(FILE* file)
{
    if (file == nullptr)
        return false;
    CFileStream stream(file);
    return DecodeExif(&stream);
}
