// CJpegBridge: the JPEG library's data source and destination over a CByteStream. One bridge
// lives on the caller's stack for one decode or encode; data moves in 4096-byte blocks through
// the bridge's own buffer, which lives and dies with the bridge (nothing to free on an error
// path). The bridge is trivially destructible, so a library error may jump over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

class CByteStream;

class CJpegBridge {
public:
    static constexpr size_t kBufferSize = 4096;

    explicit CJpegBridge(CByteStream* stream);
    CJpegBridge(const CJpegBridge&) = delete;
    CJpegBridge& operator=(const CJpegBridge&) = delete;

    // Makes the bridge the data source of `cinfo`, which must outlive neither the bridge.
    void AttachSource(j_decompress_ptr cinfo);
    // Makes the bridge the data destination of `cinfo`.
    void AttachDestination(j_compress_ptr cinfo);

private:
    static CJpegBridge* FromSource(j_decompress_ptr cinfo);
    static CJpegBridge* FromDestination(j_compress_ptr cinfo);

    static void InitDestination(j_compress_ptr cinfo);
    static boolean EmptyOutputBuffer(j_compress_ptr cinfo);
    static void TermDestination(j_compress_ptr cinfo);

    static void InitSource(j_decompress_ptr cinfo);
    static boolean FillInputBuffer(j_decompress_ptr cinfo);
    static void SkipInputData(j_decompress_ptr cinfo, long count);
    static void TermSource(j_decompress_ptr cinfo);

    jpeg_destination_mgr m_destination{};
    jpeg_source_mgr m_source{};
    CByteStream* m_stream = nullptr;
    bool m_atStart = true;          // no byte has been read yet
    JOCTET m_buffer[kBufferSize];
};
