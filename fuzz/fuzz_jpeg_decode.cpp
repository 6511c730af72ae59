// Decodes arbitrary bytes with format number 3; any crash, leak or out-of-bounds access is a bug.
#include "fuzz/decode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodeAndCheck(data, size, 3);
    return 0;
}
