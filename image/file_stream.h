// CFileStream: a CByteStream over a standard I/O FILE.
#pragma once

#include "image/byte_stream.h"

#include <cstdio>

class CFileStream : public CByteStream {
public:
    // With a handle the stream does not close it; without one, Open() makes one it closes.
    explicit CFileStream(FILE* file = nullptr);
    ~CFileStream() override;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    bool Open(const char* path, const char* mode);
    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int32_t Error() override;
    bool PutC(uint8_t c) override;
    int GetC() override;
    char* GetS(char* buffer, int n) override;
    int Scanf(const char* format, void* output) override;

private:
    FILE* m_file = nullptr;
    bool m_closeWhenDone = false;
};
