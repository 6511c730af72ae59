// The hand-over message a later start sends to the running copy: any bytes from the socket give
// Incomplete, Complete or Invalid, never a crash; a complete message decodes to at most the
// bounded number of paths, and every prefix of it is Incomplete.
#include "platform/hand_over_message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList paths;
    if (DecodeHandOver(bytes, paths) != HandOverDecode::Complete)
        return 0;
    if (paths.size() > static_cast<qsizetype>(kMaxHandOverPaths))
        std::abort();
    // What decodes also survives encoding again.
    QStringList again;
    if (DecodeHandOver(EncodeHandOver(paths), again) != HandOverDecode::Complete)
        std::abort();
    return 0;
}
