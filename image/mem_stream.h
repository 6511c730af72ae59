// CMemStream: a CByteStream over a memory buffer. The stream does not copy the buffer it is
// given; it grows (and from then on owns) its buffer in steps of 64 KiB when written past the end.
#pragma once

#include "image/byte_stream.h"

class CMemStream : public CByteStream {
public:
    // A null buffer gives an empty stream that allocates and owns its buffer on the first write.
    explicit CMemStream(uint8_t* buffer = nullptr, uint32_t size = 0);
    ~CMemStream() override;
    CMemStream(const CMemStream&) = delete;
    CMemStream& operator=(const CMemStream&) = delete;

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

    uint8_t* GetBuffer() const { return m_buffer; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    bool Grow(uint64_t needed);
    void ZeroGap();  // called with capacity >= position

    uint8_t* m_buffer = nullptr;
    uint32_t m_size = 0;
    bool m_freeOnClose = false;
    uint32_t m_position = 0;
    uint32_t m_capacity = 0;
};
