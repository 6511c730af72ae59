// CByteStream: the abstract byte stream every codec reads and writes through.
#pragma once

#include <cstddef>
#include <cstdint>

class CByteStream {
public:
    virtual ~CByteStream() = default;
    virtual bool Close() = 0;
    // Returns the number of whole items read / written.
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual bool Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual int32_t Error() = 0;               // nonzero after an error
    virtual bool PutC(uint8_t c);              // default: one Write of one byte
    virtual int GetC() = 0;                    // 0..255, or -1 at the end
    virtual char* GetS(char* buffer, int n) = 0;
    virtual int Scanf(const char* format, void* output) = 0;
};
