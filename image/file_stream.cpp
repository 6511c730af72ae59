// CFileStream: CByteStream over a standard I/O FILE.
#include "image/file_stream.h"

#include <cstdint>
#include <limits>

// A borrowed handle is never closed; without a handle, Open creates one that the stream owns.
CFileStream::CFileStream(FILE* file) : m_file(file), m_closeWhenDone(file == nullptr) {}

CFileStream::~CFileStream()
{
    if (m_file && m_closeWhenDone)
        std::fclose(m_file);
}

bool CFileStream::Open(const char* path, const char* mode)
{
    // Refuses to open over a handle the stream already holds, whether owned or borrowed.
    if (m_file || !path || !mode)
        return false;
    m_file = std::fopen(path, mode);
    if (!m_file)
        return false;
    m_closeWhenDone = true;
    return true;
}

bool CFileStream::Close()
{
    // A borrowed handle stays open and usable, and Close still reports success.
    if (!m_file || !m_closeWhenDone)
        return true;
    const bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
}

size_t CFileStream::Read(void* buffer, size_t size, size_t count)
{
    if (!m_file || !buffer)
        return 0;
    return std::fread(buffer, size, count, m_file);
}

size_t CFileStream::Write(const void* buffer, size_t size, size_t count)
{
    if (!m_file || !buffer)
        return 0;
    return std::fwrite(buffer, size, count, m_file);
}

bool CFileStream::Seek(int32_t offset, int origin)
{
    if (!m_file || origin < SEEK_SET || origin > SEEK_END)
        return false;
    return std::fseek(m_file, offset, origin) == 0;
}

namespace {
// A file position as the stream's signed 32-bit position; -1 when unknown or out of range.
int32_t Position32(long position)
{
    // Positions above INT32_MAX are reported as -1, the same as an ftell failure.
    if (position < 0 || position > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(position);
}
} // namespace

int32_t CFileStream::Tell()
{
    // Without a file Tell gives 0, while Size gives -1.
    if (!m_file)
        return 0;
    return Position32(std::ftell(m_file));
}

int32_t CFileStream::Size()
{
    if (!m_file)
        return -1;
    const long position = std::ftell(m_file);
    // Size finds the end by seeking there, then seeks back to the saved position, so reads
    // continue where they were.
    if (position < 0 || std::fseek(m_file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(m_file);
    std::fseek(m_file, position, SEEK_SET);
    return Position32(end);
}

bool CFileStream::Flush()
{
    return m_file && std::fflush(m_file) == 0;
}

bool CFileStream::Eof()
{
    return !m_file || std::feof(m_file) != 0;
}

int32_t CFileStream::Error()
{
    if (!m_file)
        return -1;
    return std::ferror(m_file);
}

bool CFileStream::PutC(uint8_t c)
{
    // fputc returns the byte written, as an unsigned char converted to int, so success means it
    // equals c.
    return m_file && std::fputc(c, m_file) == c;
}

int CFileStream::GetC()
{
    if (!m_file)
        return -1;
    const int c = std::getc(m_file);
    // Maps EOF to -1, the value the CByteStream contract uses for the end.
    return c == EOF ? -1 : c;
}

char* CFileStream::GetS(char* buffer, int n)
{
    if (!m_file || !buffer || n <= 0)
        return nullptr;
    return std::fgets(buffer, n, m_file);
}

int CFileStream::Scanf(const char* format, void* output)
{
    if (!m_file || !format)
        return -1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return std::fscanf(m_file, format, output);
#pragma GCC diagnostic pop
}
