/*
 * Connects a CByteStream to the JPEG library's callback interface. The constructor fills both
 * manager structs with static callbacks, an Attach call hands one struct to a library object, and
 * each callback finds its bridge again by subtracting that member's offset from the manager
 * pointer. Encoding fills m_buffer and writes it out when it is full and once more at termination.
 * Decoding refills the same buffer with reads of up to 4096 bytes, so one bridge serves one
 * direction at a time. Failures leave through the library's ERREXIT.
 */
#include "image/jpeg_bridge.h"

#include "image/byte_stream.h"

#include <jerror.h>

#include <type_traits>

// A library error leaves through longjmp, which must not skip a destructor.
static_assert(std::is_trivially_destructible_v<CJpegBridge>);
// Standard layout makes offsetof on m_source and m_destination well defined, and FromSource and
// FromDestination rely on it.
static_assert(std::is_standard_layout_v<CJpegBridge>);

CJpegBridge::CJpegBridge(CByteStream* stream) : m_stream(stream)
{
    m_destination.init_destination = InitDestination;
    m_destination.empty_output_buffer = EmptyOutputBuffer;
    m_destination.term_destination = TermDestination;

    m_source.init_source = InitSource;
    m_source.fill_input_buffer = FillInputBuffer;
    m_source.skip_input_data = SkipInputData;
    // Restart-marker recovery is left to the library's default routine.
    m_source.resync_to_restart = jpeg_resync_to_restart;
    m_source.term_source = TermSource;
    // An empty buffer makes the library call FillInputBuffer before it reads its first byte.
    m_source.next_input_byte = nullptr;
    m_source.bytes_in_buffer = 0;
}

void CJpegBridge::AttachSource(j_decompress_ptr cinfo)
{
    cinfo->src = &m_source;
}

void CJpegBridge::AttachDestination(j_compress_ptr cinfo)
{
    cinfo->dest = &m_destination;
}

CJpegBridge* CJpegBridge::FromSource(j_decompress_ptr cinfo)
{
    // Valid only when cinfo->src was set by AttachSource; for any other source manager the
    // subtraction points at something that is not a bridge.
    return reinterpret_cast<CJpegBridge*>(reinterpret_cast<char*>(cinfo->src) -
                                          offsetof(CJpegBridge, m_source));
}

CJpegBridge* CJpegBridge::FromDestination(j_compress_ptr cinfo)
{
    return reinterpret_cast<CJpegBridge*>(reinterpret_cast<char*>(cinfo->dest) -
                                          offsetof(CJpegBridge, m_destination));
}

void CJpegBridge::InitDestination(j_compress_ptr cinfo)
{
    CJpegBridge* self = FromDestination(cinfo);
    self->m_destination.next_output_byte = self->m_buffer;
    self->m_destination.free_in_buffer = kBufferSize;
}

boolean CJpegBridge::EmptyOutputBuffer(j_compress_ptr cinfo)
{
    CJpegBridge* self = FromDestination(cinfo);
    // The library calls this only when the buffer is full, so the whole 4096 bytes go out; a short
    // write aborts through the library's error exit.
    if (self->m_stream->Write(self->m_buffer, 1, kBufferSize) != kBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    self->m_destination.next_output_byte = self->m_buffer;
    self->m_destination.free_in_buffer = kBufferSize;
    return TRUE;
}

void CJpegBridge::TermDestination(j_compress_ptr cinfo)
{
    CJpegBridge* self = FromDestination(cinfo);
    // Bytes produced since the last flush, for example 4096 - 1000 free = 3096.
    const size_t count = kBufferSize - self->m_destination.free_in_buffer;
    // A short write loses the end of the file as surely as no write at all.
    if (count > 0 && self->m_stream->Write(self->m_buffer, 1, count) != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    self->m_stream->Flush();
    if (self->m_stream->Error() != 0)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

void CJpegBridge::InitSource(j_decompress_ptr cinfo)
{
    // Lets FillInputBuffer tell an empty stream, which is fatal, from one that ends early.
    FromSource(cinfo)->m_atStart = true;
}

boolean CJpegBridge::FillInputBuffer(j_decompress_ptr cinfo)
{
    CJpegBridge* self = FromSource(cinfo);
    size_t count = self->m_stream->Read(self->m_buffer, 1, kBufferSize);
    if (count == 0) {
        // No byte read at all means there is no image, so this is an error rather than a warning.
        if (self->m_atStart)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A made-up end-of-image marker lets the library finish with what it has.
        self->m_buffer[0] = 0xFF;
        self->m_buffer[1] = JPEG_EOI;
        count = 2;
    }
    self->m_source.next_input_byte = self->m_buffer;
    self->m_source.bytes_in_buffer = count;
    self->m_atStart = false;
    return TRUE;
}

void CJpegBridge::SkipInputData(j_decompress_ptr cinfo, long count)
{
    // Zero and negative skips are ignored.
    if (count <= 0)
        return;
    CJpegBridge* self = FromSource(cinfo);
    size_t remaining = static_cast<size_t>(count);
    // Each pass drops the whole buffer and refills it. Skipping 5000 bytes with 100 buffered
    // leaves 4900, then one refill of 4096 leaves 804 to step over. After the stream ends, each
    // refill supplies the two-byte marker until the skip is used up.
    while (remaining > self->m_source.bytes_in_buffer) {
        remaining -= self->m_source.bytes_in_buffer;
        FillInputBuffer(cinfo);   // never suspends: at the end it supplies the made-up marker
    }
    self->m_source.next_input_byte += remaining;
    self->m_source.bytes_in_buffer -= remaining;
}

// Nothing to release, because the buffer is part of the bridge.
void CJpegBridge::TermSource(j_decompress_ptr)
{
}
