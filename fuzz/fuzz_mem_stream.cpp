// Drives a CMemStream with a byte script: each step is an opcode byte and its operands, checked
// against a plain model of the stream (a byte vector and a position) after every step.
#include "image/mem_stream.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Script {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script{data, size};
    // The stream starts over a heap copy of 1 to 256 script bytes; the buffer stays ours even
    // when the stream grows into a buffer of its own.
    const uint32_t initial = 1u + script.Byte();
    uint8_t* start = static_cast<uint8_t*>(std::malloc(initial));
    for (uint32_t i = 0; i < initial; ++i)
        start[i] = script.Byte();
    std::vector<uint8_t> model(start, start + initial);
    // Bytes between the old size and a write beyond it were never written: nothing is promised
    // about them, so they are not compared.
    std::vector<bool> known(initial, true);
    int64_t position = 0;
    {
        CMemStream stream(start, initial);
        for (int steps = 0; !script.Done() && steps < 256; ++steps) {
            const uint8_t op = script.Byte() % 7;
            switch (op) {
            case 0: {  // Read
                const size_t itemSize = script.Byte() % 9, count = script.Word() % 300;
                std::vector<uint8_t> out(itemSize * count + 1);
                const size_t got = stream.Read(out.data(), itemSize, count);
                size_t avail = position < int64_t(model.size()) ? model.size() - size_t(position) : 0;
                const size_t bytes = itemSize * count == 0 ? 0 : std::min(itemSize * count, avail);
                Check(got == (itemSize ? bytes / itemSize : 0));
                for (size_t i = 0; i < bytes; ++i)
                    Check(!known[size_t(position) + i] || out[i] == model[size_t(position) + i]);
                position += int64_t(bytes);
                break;
            }
            case 1: {  // Write
                const size_t count = script.Word() % 600;
                std::vector<uint8_t> in(count, script.Byte());
                const size_t wrote = stream.Write(in.data(), 1, count);
                if (count == 0) {
                    Check(wrote == 0);
                    break;
                }
                Check(wrote == count);
                if (model.size() < size_t(position) + count) {
                    model.resize(size_t(position) + count, 0);
                    known.resize(model.size(), false);
                }
                std::memcpy(model.data() + position, in.data(), count);
                std::fill(known.begin() + position, known.begin() + position + int64_t(count), true);
                position += int64_t(count);
                break;
            }
            case 2: {  // Seek
                const int origin = script.Byte() % 3;
                const int32_t offset = int16_t(script.Word());
                Check(stream.Seek(offset, origin));
                const int64_t base = origin == 0 ? 0 : origin == 1 ? position : int64_t(model.size());
                position = std::max<int64_t>(0, base + offset);
                break;
            }
            case 3:  // GetC
                if (position < int64_t(model.size())) {
                    const int c = stream.GetC();
                    Check(c >= 0 && c <= 255);
                    Check(!known[size_t(position)] || c == model[size_t(position)]);
                    ++position;
                } else
                    Check(stream.GetC() == -1);
                break;
            case 4: {  // GetS
                char line[64];
                const int n = 1 + script.Byte() % 63;
                stream.GetS(line, n);
                position = stream.Tell();
                break;
            }
            case 5: {  // PutC
                const uint8_t c = script.Byte();
                Check(stream.PutC(c));
                if (model.size() < size_t(position) + 1) {
                    model.resize(size_t(position) + 1, 0);
                    known.resize(model.size(), false);
                }
                known[size_t(position)] = true;
                model[size_t(position++)] = c;
                break;
            }
            case 6:  // Tell, Size, Eof, Error
                Check(stream.Tell() == position);
                Check(stream.Size() == int32_t(model.size()));
                Check(stream.Eof() == (position >= int64_t(model.size())));
                Check(stream.Error() == (position > int64_t(model.size()) ? 1 : 0));
                break;
            }
            Check(stream.Tell() == position);
        }
    }
    std::free(start);
    return 0;
}
