// The message by which a second start of the program hands its file arguments to the running
// copy: "LNSR", a 32-bit big-endian count, then per path a 32-bit big-endian byte length and
// the path in UTF-8. The reader takes bytes from another process, so every length is bounded.
#pragma once

#include <QByteArray>
#include <QStringList>

// At most this many paths of at most kMaxHandOverPathBytes each; a message that claims more
// is invalid.
inline constexpr quint32 kMaxHandOverPaths = 256;
inline constexpr quint32 kMaxHandOverPathBytes = 64 * 1024;

// The bytes of a message carrying paths (at most kMaxHandOverPaths, each cut to nothing when
// its UTF-8 is longer than kMaxHandOverPathBytes: the receiver then skips it).
QByteArray EncodeHandOver(const QStringList& paths);

enum class HandOverDecode {
    Incomplete,  // a prefix of a valid message: wait for more bytes
    Complete,    // paths holds the message's paths; bytes beyond the message are ignored
    Invalid,     // not a message of this kind or out of bounds: drop the connection
};

// Decodes bytes received so far; paths is set only when the result is Complete (empty paths of
// the message are left out).
HandOverDecode DecodeHandOver(const QByteArray& bytes, QStringList& paths);
