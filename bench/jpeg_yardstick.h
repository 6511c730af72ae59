// The benches' JPEG yardstick: one plain libjpeg-turbo encode to memory at quality 90 with
// 4:2:0 sampling, as the program writes its JPEG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// Encodes width x height 24-bit pixels whose rows start stride bytes apart at rows, in
// colourSpace (JCS_EXT_BGR or JCS_RGB); the size of the JPEG made (0 when it failed).
inline unsigned long EncodeJpegYardstick(const uint8_t* rows, int width, int height,
                                         std::ptrdiff_t stride, J_COLOR_SPACE colourSpace)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // One buffer for every call, as large as any picture's JPEG can be, so that the yardstick
    // neither grows its buffer nor maps fresh pages while it encodes.
    static thread_local std::vector<unsigned char> memory;
    const size_t capacity = size_t(width) * size_t(height) * 3 + 65536;
    if (memory.size() < capacity)
        memory.assign(capacity, 0);
    unsigned char* buffer = memory.data();
    unsigned long size = static_cast<unsigned long>(memory.size());
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = colourSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rows + std::ptrdiff_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (buffer != memory.data())
        std::free(buffer);
    return size;
}
