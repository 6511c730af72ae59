// CPicture: the loading constructors, and loading and saving through the codecs.
#include "image/picture.h"

#include "image/file_stream.h"
#include "image/mem_stream.h"
#include "image/picture_bmp.h"
#include "image/picture_jpg.h"
#include "platform/atomic_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

CPicture::CPicture(const char* path, uint32_t type_) : CPicture(type_)
{
    Load(path, type_);
}

CPicture::CPicture(const uint8_t* buffer, uint32_t size, uint32_t type_) : CPicture(type_)
{
    // The stream only reads: the caller's buffer is never written.
    CMemStream stream(const_cast<uint8_t*>(buffer), size);
    Decode(&stream, type_);
}

bool CPicture::Load(const char* path, uint32_t type_)
{
    if (!path)
        return false;
    if (type_ == PICTURE_TYPE_BMP || type_ == PICTURE_TYPE_JPG) {
        CFileStream stream;
        if (!stream.Open(path, "rb"))
            return false;
        if (Decode(&stream, type_))
            return true;
    }
    char saved[sizeof lastError];
    std::memcpy(saved, lastError, sizeof saved);
    CFileStream stream;
    if (!stream.Open(path, "rb"))
        return false;
    const bool ok = Decode(&stream, PICTURE_TYPE_UNKNOWN);
    if (!ok && type_ != PICTURE_TYPE_UNKNOWN)
        std::memcpy(lastError, saved, sizeof lastError);
    return ok;
}

namespace {

// Decodes with codec `Codec` into `target`; the target changes only on success. On failure
// the codec's message is left in `error`.
template <class Codec>
bool DecodeWith(CPicture& target, CByteStream* stream, std::string& error)
{
    Codec codec;
    codec.CopyAttributes(target);
    if (codec.Decode(stream) && target.Transfer(codec))
        return true;
    error = codec.GetLastError();
    return false;
}

} // namespace

bool CPicture::Decode(CByteStream* stream, uint32_t type_)
{
    if (!stream) {
        SetLastError("null file handler");
        return false;
    }
    std::string error;
    switch (type_) {
    case PICTURE_TYPE_BMP:
        if (DecodeWith<CPictureBMP>(*this, stream, error))
            return true;
        SetLastError(error.c_str());
        return false;
    case PICTURE_TYPE_JPG:
        if (DecodeWith<CPictureJPG>(*this, stream, error))
            return true;
        SetLastError(error.c_str());
        return false;
    case PICTURE_TYPE_UNKNOWN: {
        const int32_t position = stream->Tell();
        if (DecodeWith<CPictureBMP>(*this, stream, error))
            return true;
        stream->Seek(position, 0);
        if (DecodeWith<CPictureJPG>(*this, stream, error))
            return true;
        stream->Seek(position, 0);
        break;
    }
    default:
        break;
    }
    SetLastError("Decode: Unknown or wrong format");
    return false;
}

bool CPicture::Save(const char* path, uint32_t type_)
{
    if (!path)
        return false;
    // Written under a temporary name and renamed into place (see CAtomicWriter): a failed save
    // never leaves a partial file under the target name and keeps the old file whole. Not
    // synced to the disk: the rename alone keeps the old or the new file whole.
    CAtomicWriter writer;
    if (!writer.Open(path)) {
        errno = writer.Error();
        return false;
    }
    bool ok;
    {
        CFileStream stream(writer.Stream());
        errno = 0;
        ok = Encode(&stream, type_);
    }
    if (!ok) {
        // errno names the system's reason only when a write failed.
        const int error = std::ferror(writer.Stream()) ? errno : 0;
        writer.Abandon();
        errno = error;
        return false;
    }
    if (!writer.Commit(false)) {
        errno = writer.Error();
        return false;
    }
    return true;
}

bool CPicture::Encode(CByteStream* stream, uint32_t type_)
{
    switch (type_) {
    case PICTURE_TYPE_BMP: {
        CPictureBMP codec;
        codec.Borrow(*this);
        if (codec.Encode(stream))
            return true;
        SetLastError(codec.GetLastError());
        return false;
    }
    case PICTURE_TYPE_JPG: {
        CPictureJPG codec;
        codec.Borrow(*this);
        if (codec.Encode(stream))
            return true;
        SetLastError(codec.GetLastError());
        return false;
    }
    default:
        SetLastError("Encode: Unknown format");
        return false;
    }
}
