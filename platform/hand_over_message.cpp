/*
 * EncodeHandOver appends the magic bytes, a count and each path as a length plus its UTF-8, all
 * through AppendUInt32. DecodeHandOver walks that layout from offset 0 with ReadUInt32 and checks
 * each bound before it reads. It keeps no state, so the caller passes the whole growing buffer
 * each time.
 */
#include "platform/hand_over_message.h"

#include <QtEndian>

namespace {

constexpr char kMagic[4] = {'L', 'N', 'S', 'R'};

void AppendUInt32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Reads a 32-bit big-endian value at offset; false when fewer than 4 bytes remain.
bool ReadUInt32(const QByteArray& bytes, qsizetype& offset, quint32& value)
{
    if (bytes.size() - offset < 4)
        return false;
    value = qFromBigEndian<quint32>(bytes.constData() + offset);
    offset += 4;
    return true;
}

}  // namespace

QByteArray EncodeHandOver(const QStringList& paths)
{
    // More paths than the decoder accepts are dropped here, so a long list still makes a valid
    // message.
    const qsizetype count = std::min<qsizetype>(paths.size(), kMaxHandOverPaths);
    QByteArray out(kMagic, 4);
    AppendUInt32(out, static_cast<quint32>(count));
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray utf8 = paths[i].toUtf8();
        // A path that is too long is sent with length 0, which keeps the message valid; the
        // decoder leaves it out.
        if (utf8.size() > static_cast<qsizetype>(kMaxHandOverPathBytes))
            utf8.clear();
        AppendUInt32(out, static_cast<quint32>(utf8.size()));
        out.append(utf8);
    }
    return out;
}

HandOverDecode DecodeHandOver(const QByteArray& bytes, QStringList& paths)
{
    // Only the bytes present are compared. A correct prefix shorter than four bytes goes on to
    // Incomplete, and a wrong first byte is Invalid at once.
    const qsizetype magicBytes = std::min<qsizetype>(bytes.size(), 4);
    if (QByteArray(kMagic, magicBytes) != bytes.left(magicBytes))
        return HandOverDecode::Invalid;
    qsizetype offset = 4;
    quint32 count = 0;
    if (!ReadUInt32(bytes, offset, count))
        return HandOverDecode::Incomplete;
    if (count > kMaxHandOverPaths)
        return HandOverDecode::Invalid;
    QStringList decoded;
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!ReadUInt32(bytes, offset, length))
            return HandOverDecode::Incomplete;
        if (length > kMaxHandOverPathBytes)
            return HandOverDecode::Invalid;
        if (bytes.size() - offset < static_cast<qsizetype>(length))
            return HandOverDecode::Incomplete;
        if (length > 0)
            decoded << QString::fromUtf8(bytes.constData() + offset, length);
        offset += length;
    }
    paths = decoded;
    return HandOverDecode::Complete;
}
