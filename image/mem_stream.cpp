// CMemStream: CByteStream over a memory buffer that grows in 64 KiB steps when written past
// its end. Positions and sizes stay within the signed 32-bit range the stream reports.
#include "image/mem_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// Capacity grows to the next multiple of this step that lies strictly above the needed size.
constexpr uint64_t kGrowStep = 65536;
constexpr uint64_t kMaxLength = uint64_t(std::numeric_limits<int32_t>::max());
} // namespace

// A caller's buffer is used in place, with its size capped at kMaxLength. A null buffer starts
// empty and owned. Capacity starts equal to size, so the first write past the end grows the
// buffer.
CMemStream::CMemStream(uint8_t* buffer, uint32_t size)
    : m_buffer(buffer),
      m_size(buffer ? uint32_t(std::min<uint64_t>(size, kMaxLength)) : 0),
      m_freeOnClose(buffer == nullptr),
      m_position(0),
      m_capacity(m_size)
{
}

CMemStream::~CMemStream()
{
    Close();
}

bool CMemStream::Close()
{
    // A borrowed buffer is left untouched and stays in m_buffer; only an owned one is freed and
    // the fields reset.
    if (m_freeOnClose) {
        std::free(m_buffer);
        m_buffer = nullptr;
        m_size = 0;
        m_capacity = 0;
        m_position = 0;
    }
    return true;
}

bool CMemStream::Grow(uint64_t needed)
{
    if (needed <= m_capacity)
        return true;
    // Example: needed 70000 gives 65536 + 65536 = 131072, and needed exactly 65536 also gives
    // 131072.
    const uint64_t capacity = (needed / kGrowStep) * kGrowStep + kGrowStep;
    // Sizes beyond the signed 32-bit range are refused and the buffer is left as it was.
    if (capacity > kMaxLength)
        return false;
    uint8_t* grown;
    // An owned buffer, including the initial null one, goes through realloc; if realloc fails, the
    // old block stays in place.
    if (m_freeOnClose) {
        grown = static_cast<uint8_t*>(std::realloc(m_buffer, size_t(capacity)));
    } else {
        // The caller's buffer is never reallocated: the stream copies it into its own.
        grown = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
        if (grown && m_buffer && m_size)
            std::memcpy(grown, m_buffer, m_size);
    }
    if (!grown)
        return false;
    m_buffer = grown;
    m_capacity = uint32_t(capacity);
    // From here on Close frees the buffer, whether it came from realloc or from the copy.
    m_freeOnClose = true;
    return true;
}

void CMemStream::ZeroGap()
{
    // Bytes skipped by a seek past the end read back as zero, never as stale memory.
    if (m_position > m_size)
        std::memset(m_buffer + m_size, 0, m_position - m_size);
}

size_t CMemStream::Read(void* buffer, size_t size, size_t count)
{
    if (!m_buffer || !buffer || size == 0 || count == 0 || m_position >= m_size)
        return 0;
    const size_t available = m_size - m_position;
    // Only whole items are counted: with 10 bytes left, size 4 and count 3, all 10 bytes are
    // copied and the position moves by 10, but 2 is returned.
    const size_t wanted = count > available / size ? available : size * count;
    const size_t copied = std::min(wanted, available);
    std::memcpy(buffer, m_buffer + m_position, copied);
    m_position += uint32_t(copied);
    return copied / size;
}

size_t CMemStream::Write(const void* buffer, size_t size, size_t count)
{
    // The count limit keeps size * count within kMaxLength, so the product cannot overflow.
    if (!buffer || size == 0 || count == 0 || count > kMaxLength / size)
        return 0;
    const uint64_t n = uint64_t(size) * count;
    const uint64_t end = uint64_t(m_position) + n;
    // Growing first ensures that both the gap ZeroGap clears and the bytes copied lie inside
    // capacity.
    if (end > m_capacity && !Grow(end))
        return 0;
    ZeroGap();
    std::memcpy(m_buffer + m_position, buffer, size_t(n));
    m_position = uint32_t(end);
    // A write inside existing data moves the position but leaves the size unchanged.
    m_size = std::max(m_size, m_position);
    return count;
}

bool CMemStream::Seek(int32_t offset, int origin)
{
    int64_t base;
    // Origin 0 counts from the start, 1 from the current position and 2 from the end of the data.
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_position; break;
    case 2: base = m_size; break;
    default: return false;
    }
    // A seek before the start lands at 0. A seek past the end is allowed, and a later write
    // zero-fills the gap.
    const int64_t position = std::clamp<int64_t>(base + offset, 0, int64_t(kMaxLength));
    m_position = uint32_t(position);
    return true;
}

int32_t CMemStream::Tell()
{
    return int32_t(m_position);
}

int32_t CMemStream::Size()
{
    return int32_t(m_size);
}

bool CMemStream::Flush()
{
    return true;
}

bool CMemStream::Eof()
{
    return m_position >= m_size;
}

int32_t CMemStream::Error()
{
    // Nonzero only while a seek has left the position beyond the data.
    return m_position > m_size ? 1 : 0;
}

bool CMemStream::PutC(uint8_t c)
{
    // Asks for one byte past the position, then ZeroGap clears any gap before the byte is stored.
    if (m_position >= m_capacity && !Grow(uint64_t(m_position) + 1))
        return false;
    ZeroGap();
    m_buffer[m_position++] = c;
    m_size = std::max(m_size, m_position);
    return true;
}

int CMemStream::GetC()
{
    if (!m_buffer || Eof())
        return -1;
    return m_buffer[m_position++];
}

char* CMemStream::GetS(char* buffer, int n)
{
    if (!buffer || n <= 0)
        return nullptr;
    int stored = 0;
    // Stores at most n - 1 bytes, keeps the newline and always ends the text with a terminator;
    // reaching the end of the data returns null even when some bytes were stored.
    while (stored < n - 1) {
        const int c = GetC();
        if (c < 0) {
            buffer[stored] = '\0';
            return nullptr;
        }
        buffer[stored++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    return buffer;
}

int CMemStream::Scanf(const char*, void*)
{
    // Always reports zero fields and consumes nothing.
    return 0;
}
