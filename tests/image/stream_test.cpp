// CMemStream and CFileStream: positions, growth, ends of data and missing handles.
#include "image/file_stream.h"
#include "image/mem_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Read copies whatever bytes remain, up to size * count, moves the position by the bytes copied,
// and returns only whole items. For example, 35 + 4 copies 2 bytes, returns 0 and ends at 37.
TEST(MemStream, ReadReturnsWholeItems)
{
    struct Case {
        uint32_t start;
        size_t size, count;
        size_t items;
        int32_t position;
    };
    // With size 2 and count SIZE_MAX the product overflows. Read then takes all 37 bytes, which is
    // 18 whole items.
    const Case cases[] = {
        {0, 4, 10, 9, 37},    // 37 bytes copied, 9 whole items
        {0, 1, 37, 37, 37},
        {30, 4, 1, 1, 34},
        {35, 4, 1, 0, 37},    // 2 bytes copied, no whole item
        {37, 1, 1, 0, 37},    // at the end
        {50, 1, 1, 0, 50},    // past the end
        {0, 0, 5, 0, 0},
        {0, 5, 0, 0, 0},
        {0, 2, SIZE_MAX, 18, 37},   // the product overflows: as much as there is
    };
    std::vector<uint8_t> data(37);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.size << " x " << c.count);
        CMemStream stream(data.data(), 37);
        ASSERT_TRUE(stream.Seek(int32_t(c.start), 0));
        // The output is filled with 0xEE so a copy is visible. Since data[i] == i, the first
        // copied byte must equal the start offset.
        std::vector<uint8_t> out(40, 0xEE);
        EXPECT_EQ(stream.Read(out.data(), c.size, c.count), c.items);
        EXPECT_EQ(stream.Tell(), c.position);
        if (c.position > int32_t(c.start) && c.start < 37) {
            EXPECT_EQ(out[0], uint8_t(c.start));
        }
    }
    CMemStream stream(data.data(), 37);
    // A null destination reads nothing.
    EXPECT_EQ(stream.Read(nullptr, 1, 1), 0u);
}

// Origins 0, 1 and 2 count from the start, the current position and the end. A result below 0 is
// clamped to 0, and one beyond the end is allowed without changing Size. Any other origin fails
// and keeps the position.
TEST(MemStream, SeekOriginsAndLimits)
{
    struct Case {
        int32_t first;
        int32_t offset;
        int origin;
        bool ok;
        int32_t position;
    };
    const Case cases[] = {
        {0, -5, 0, true, 0},        {0, 7, 0, true, 7},     {10, 5, 1, true, 15},
        {10, -20, 1, true, 0},      {0, -3, 2, true, 97},   {0, 50, 2, true, 150},
        {5, 1, 3, false, 5},        {5, 1, -1, false, 5},
        {INT32_MAX, INT32_MAX, 1, true, INT32_MAX},   // clamped, never wraps
    };
    std::vector<uint8_t> data(100);
    for (const Case& c : cases) {
        CMemStream stream(data.data(), 100);
        ASSERT_TRUE(stream.Seek(c.first, 0));
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(stream.Tell(), c.position);
        // Eof holds from position 100 on. Error reports 1 only when strictly past the end.
        EXPECT_EQ(stream.Eof(), c.position >= 100);
        EXPECT_EQ(stream.Error(), c.position > 100 ? 1 : 0);
        EXPECT_EQ(stream.Size(), 100);
    }
}

// Writing past the buffer's end grows the capacity in 65536-byte steps. A write that still fits
// keeps the caller's 100-byte buffer.
TEST(MemStream, WriteGrowsInSteps)
{
    struct Case {
        uint32_t start;
        size_t bytes;
        uint32_t capacity;
        int32_t size;
    };
    // 65530 + 6 ends exactly at 65536 and yet gets a second step, so the capacity must exceed the
    // written end. Writing at 200 leaves bytes 100 to 199 as zero.
    const Case cases[] = {
        {95, 10, 65536, 105},       // past a 100-byte buffer
        {0, 100, 100, 100},         // fits: no growth
        {65530, 6, 131072, 65536},  // exactly 65536: another step
        {200, 4, 65536, 204},       // past the end: the gap reads as zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        std::vector<uint8_t> caller(100, 0x11);
        CMemStream stream(caller.data(), 100);
        ASSERT_TRUE(stream.Seek(int32_t(c.start), 0));
        const std::vector<uint8_t> bytes(c.bytes, 0x22);
        EXPECT_EQ(stream.Write(bytes.data(), 1, c.bytes), c.bytes);
        EXPECT_EQ(stream.GetCapacity(), c.capacity);
        EXPECT_EQ(stream.Size(), c.size);
        EXPECT_EQ(stream.Tell(), int32_t(c.start + c.bytes));
        const uint8_t* b = stream.GetBuffer();
        for (uint32_t i = 0; i < uint32_t(c.size); ++i) {
            // Bytes before the write keep the caller's 0x11, or 0x00 in the gap past the old end.
            // Bytes from the start offset on are the written 0x22.
            const uint8_t expected = i >= c.start ? 0x22 : i < 100 ? 0x11 : 0x00;
            ASSERT_EQ(b[i], expected) << i;
        }
        // After growth the data lives in a new block, and the caller's buffer keeps its last byte.
        if (c.capacity > 100) {
            // The caller's buffer is copied, never reallocated or written past its end.
            EXPECT_NE(b, caller.data());
            EXPECT_EQ(caller[99], 0x11);
        }
    }
}

// Write returns whole items written, 3 items of 4 bytes being 12 bytes. A null source, zero size,
// or a byte count that overflows size_t writes nothing.
TEST(MemStream, WriteCountsItemsAndRefusesOverflow)
{
    CMemStream stream;
    const uint32_t values[3] = {1, 2, 3};
    EXPECT_EQ(stream.Write(values, 4, 3), 3u);
    EXPECT_EQ(stream.Size(), 12);
    EXPECT_EQ(stream.Write(nullptr, 4, 3), 0u);
    EXPECT_EQ(stream.Write(values, 0, 3), 0u);
    EXPECT_EQ(stream.Write(values, 4, SIZE_MAX / 2), 0u);
    // From INT32_MAX - 2, a 4-byte item would end beyond INT32_MAX and is refused. Size still 12
    // shows no refused write grew the stream.
    ASSERT_TRUE(stream.Seek(INT32_MAX - 2, 0));
    EXPECT_EQ(stream.Write(values, 4, 1), 0u);
    EXPECT_FALSE(stream.PutC(1) && stream.PutC(2) && stream.PutC(3));
    EXPECT_EQ(stream.Size(), 12);
}

// A default stream has no buffer. The first write allocates one 65536-byte step. Close frees that
// owned buffer and resets size and capacity, and a later write allocates again.
TEST(MemStream, NullBufferStreamAllocatesOnWriteAndFreesOnClose)
{
    CMemStream stream;
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.GetC(), -1);
    EXPECT_TRUE(stream.PutC('a'));
    EXPECT_TRUE(stream.PutC('b'));
    EXPECT_EQ(stream.GetCapacity(), 65536u);
    EXPECT_EQ(stream.Size(), 2);
    ASSERT_TRUE(stream.Seek(0, 0));
    EXPECT_EQ(stream.GetC(), 'a');
    EXPECT_EQ(stream.GetC(), 'b');
    EXPECT_EQ(stream.GetC(), -1);
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0u);
    // Usable again after closing.
    EXPECT_TRUE(stream.PutC('c'));
    EXPECT_EQ(stream.Size(), 1);
}

// Close does not free or forget a buffer the caller passed in, and the data stays readable. Flush
// succeeds, and Scanf here converts nothing.
TEST(MemStream, CloseLeavesACallersBufferAlone)
{
    uint8_t data[4] = {1, 2, 3, 4};
    CMemStream stream(data, 4);
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(stream.GetBuffer(), data);
    EXPECT_EQ(stream.GetC(), 1);
    EXPECT_TRUE(stream.Flush());
    EXPECT_EQ(stream.Scanf("%d", nullptr), 0);
}

// GetS reads at most n - 1 characters and stops after a newline. A final line without a newline,
// and empty data, give null. n = 1 leaves room only for the terminator, so it returns "" without
// advancing.
TEST(MemStream, GetSReadsLines)
{
    struct Case {
        std::string data;
        int n;
        std::vector<std::string> lines;   // "<null>" for a null result
    };
    const Case cases[] = {
        {"ab", 10, {"<null>"}},
        {"ab\ncd\n", 10, {"ab\n", "cd\n", "<null>"}},
        {"abcdef\n", 4, {"abc", "def", "\n", "<null>"}},
        {"", 10, {"<null>"}},
        {"x\n", 1, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::string copy = c.data;
        CMemStream stream(reinterpret_cast<uint8_t*>(copy.data()), uint32_t(copy.size()));
        for (const std::string& expected : c.lines) {
            // 16 bytes hold the longest n used, 10.
            char buffer[16];
            const char* got = stream.GetS(buffer, c.n);
            EXPECT_EQ(got ? std::string(got) : std::string("<null>"), expected);
        }
    }
    CMemStream stream;
    EXPECT_EQ(stream.GetS(nullptr, 4), nullptr);
}

// The file name carries the process id so parallel runs do not share it. Its content, "12 lines\n"
// (9 bytes) plus "second\n" (7), is 16 bytes.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = std::filesystem::temp_directory_path()
                 / ("lensora-stream-" + std::to_string(::getpid()) + ".txt");
        FILE* f = std::fopen(m_path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("12 lines\nsecond\n", f);
        std::fclose(f);
    }
    void TearDown() override { std::filesystem::remove(m_path); }
    std::filesystem::path m_path;
};

// Without a file handle every call returns its failure value, such as 0 items, -1 or null, instead
// of touching a FILE. Eof and Close still report true.
TEST_F(FileStreamTest, WithoutAHandleEverythingFailsQuietly)
{
    CFileStream stream;
    char buffer[8];
    int value = 0;
    EXPECT_EQ(stream.Read(buffer, 1, 8), 0u);
    EXPECT_EQ(stream.Write(buffer, 1, 8), 0u);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_FALSE(stream.Seek(0, 0));
    EXPECT_FALSE(stream.Flush());
    EXPECT_FALSE(stream.PutC('x'));
    EXPECT_EQ(stream.Size(), -1);
    EXPECT_EQ(stream.Error(), -1);
    EXPECT_EQ(stream.GetC(), -1);
    EXPECT_EQ(stream.Scanf("%d", &value), -1);
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.GetS(buffer, 8), nullptr);
    EXPECT_TRUE(stream.Close());
}

TEST_F(FileStreamTest, OpenReadSeekAndSize)
{
    CFileStream stream;
    EXPECT_FALSE(stream.Open((m_path.string() + "-missing").c_str(), "rb"));
    ASSERT_TRUE(stream.Open(m_path.c_str(), "rb"));
    // Open refuses while a handle is held, and the open file stays usable.
    EXPECT_FALSE(stream.Open(m_path.c_str(), "rb"));   // already holds a handle
    int value = 0;
    EXPECT_EQ(stream.Scanf("%d", &value), 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(stream.Tell(), 2);
    // Size measures the file and then restores the position, which stays at 2 after "12".
    EXPECT_EQ(stream.Size(), 16);
    EXPECT_EQ(stream.Tell(), 2);                        // Size puts the position back
    char line[32];
    EXPECT_STREQ(stream.GetS(line, sizeof line), " lines\n");
    EXPECT_EQ(stream.GetC(), 's');
    // Two back from the end is offset 14, the 'd' of "second". The failed Seek with origin 7
    // leaves the position at 15, the final newline.
    EXPECT_TRUE(stream.Seek(-2, 2));
    EXPECT_EQ(stream.GetC(), 'd');
    EXPECT_FALSE(stream.Seek(0, 7));
    EXPECT_EQ(stream.GetC(), '\n');
    EXPECT_EQ(stream.GetC(), -1);
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.Error(), 0);
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(stream.GetC(), -1);
}

// A stream built on an existing FILE neither closes it in Close nor on destruction. Its writes
// overwrite "12" with "9x", which the caller reads back through the same handle.
TEST_F(FileStreamTest, AGivenHandleIsNotClosed)
{
    FILE* f = std::fopen(m_path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    {
        CFileStream stream(f);
        EXPECT_TRUE(stream.PutC('9'));
        EXPECT_EQ(stream.Write("x", 1, 1), 1u);
        EXPECT_TRUE(stream.Flush());
        EXPECT_TRUE(stream.Close());
    }
    // Still open after Close and destruction of the stream.
    EXPECT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    char head[3] = {};
    EXPECT_EQ(std::fread(head, 1, 2, f), 2u);
    EXPECT_STREQ(head, "9x");
    std::fclose(f);
}

} // namespace
