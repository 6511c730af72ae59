// The hand-over between two starts of the program: the message (round trips, prefixes, bytes
// from a peer that claim too much or are not such a message) and the socket's path.
#include "platform/hand_over_message.h"
#include "platform/hand_over_server.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Writes the value as four bytes, most significant first, so a test can build a count or length
// field by hand; 1 becomes 00 00 00 01.
QByteArray UInt32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

TEST(HandOverMessage, RoundTripsPathsWithSpacesNonAsciiAndLongNames)
{
    const QStringList cases[] = {
        {QStringLiteral("/home/u/Pictures/DSCI0023.JPG")},
        {QStringLiteral("/tmp/a b/Größe ☃.jpg"), QStringLiteral("/tmp/写真.bmp")},
        {QStringLiteral("/") + QString(300, QLatin1Char('x')) + QStringLiteral(".jpg")},
        {},
    };
    for (const QStringList& paths : cases) {
        // The list is filled beforehand so the comparison shows the decoder replaces it: in the
        // empty case, a decoder that left the list alone would still hold "untouched" and fail.
        QStringList decoded{QStringLiteral("untouched")};
        EXPECT_EQ(DecodeHandOver(EncodeHandOver(paths), decoded), HandOverDecode::Complete);
        EXPECT_EQ(decoded, paths);
    }
}

TEST(HandOverMessage, EveryPrefixIsIncompleteAndNothingIsSetUntilTheEnd)
{
    const QByteArray bytes =
        EncodeHandOver({QStringLiteral("/p/one.jpg"), QStringLiteral("/p/two.bmp")});
    // Every proper prefix is tried, from no bytes up to one short of the whole; each must read as
    // Incomplete and leave the output as it was, so a reader can wait for more bytes and decode
    // again from the start.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QStringList paths{QStringLiteral("untouched")};
        EXPECT_EQ(DecodeHandOver(bytes.left(n), paths), HandOverDecode::Incomplete) << n;
        EXPECT_EQ(paths, QStringList{QStringLiteral("untouched")}) << n;
    }
    // Bytes after the message are not part of it.
    QStringList paths;
    EXPECT_EQ(DecodeHandOver(bytes + "trailing", paths), HandOverDecode::Complete);
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/p/one.jpg"), QStringLiteral("/p/two.bmp")}));
}

TEST(HandOverMessage, ForeignAndOutOfBoundsMessagesAreInvalid)
{
    // These messages are built by hand. A start other than "LNSR" is Invalid after even one byte,
    // and a count or path length above its bound is Invalid from the header alone. A length
    // exactly at the bound, with too few bytes behind it, is only Incomplete.
    const struct {
        const char* name;
        QByteArray bytes;
        HandOverDecode expected;
    } cases[] = {
        {"other magic", QByteArray("GET / HTTP/1.1\r\n"), HandOverDecode::Invalid},
        {"wrong first byte", QByteArray("X"), HandOverDecode::Invalid},
        {"too many paths", QByteArray("LNSR") + UInt32(kMaxHandOverPaths + 1),
         HandOverDecode::Invalid},
        {"count of 2^32-1", QByteArray("LNSR") + UInt32(0xFFFFFFFFu), HandOverDecode::Invalid},
        {"path too long", QByteArray("LNSR") + UInt32(1) + UInt32(kMaxHandOverPathBytes + 1),
         HandOverDecode::Invalid},
        {"length of 2^32-1", QByteArray("LNSR") + UInt32(1) + UInt32(0xFFFFFFFFu),
         HandOverDecode::Invalid},
        {"longest path, not all there",
         QByteArray("LNSR") + UInt32(1) + UInt32(kMaxHandOverPathBytes) + "abc",
         HandOverDecode::Incomplete},
        {"empty path left out", QByteArray("LNSR") + UInt32(2) + UInt32(0) + UInt32(2) + "/a",
         HandOverDecode::Complete},
    };
    for (const auto& c : cases) {
        QStringList paths;
        EXPECT_EQ(DecodeHandOver(c.bytes, paths), c.expected) << c.name;
        // Only the Complete case carries paths: its count of 2 includes a zero-length entry, which
        // is dropped, so just "/a" is left.
        if (c.expected == HandOverDecode::Complete) {
            EXPECT_EQ(paths, QStringList{QStringLiteral("/a")}) << c.name;
        }
    }
}

TEST(HandOverMessage, APathLongerThanTheBoundIsSentAsNothing)
{
    // The path is one past the bound and only the second path comes out, so the long one is sent
    // as an empty entry that decoding drops.
    const QString huge(static_cast<qsizetype>(kMaxHandOverPathBytes) + 1, QLatin1Char('y'));
    QStringList paths;
    ASSERT_EQ(DecodeHandOver(EncodeHandOver({huge, QStringLiteral("/ok.jpg")}), paths),
              HandOverDecode::Complete);
    EXPECT_EQ(paths, QStringList{QStringLiteral("/ok.jpg")});
}

TEST(HandOverSocket, BesideTheLockInThePrivateFolderShortEnoughForASocketAddress)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // A short base under /tmp keeps the byte counts below true, and the old XDG_RUNTIME_DIR is
    // kept so the last line can put it back.
    QTemporaryDir base(QStringLiteral("/tmp/ho-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    const QString shortDir = base.filePath(QStringLiteral("r"));
    // Room for a lock, but not for the socket's full name in a socket path: one byte too many
    // ("/tmp/ho-XXXXXX/r/" and 44 bytes, "/" and the 45 of the name: 107 bytes).
    const QString longDir = base.filePath(QStringLiteral("r/") + QString(44, QLatin1Char('d')));
    const QString longerDir = longDir + QStringLiteral("/") + QString(40, QLatin1Char('e'));
    for (const QString& dir : {shortDir, longDir, longerDir}) {
        // The folders are made owner-only, since a runtime folder that others may enter is passed
        // over for the fallback.
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner);
    }
    const QString name = QStringLiteral("{1C6780D1-4078-41fa-8F5F-8FCC82BD15DD}");

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shortDir));
    EXPECT_EQ(HandOverSocketPath(name), shortDir + QLatin1Char('/') + name + ".socket");

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(longDir));
    // When the plain name is too long, the socket stays in the same folder under a name that
    // encodes to at most 106 bytes. The same name comes out on each call, so a later start finds
    // the running copy's socket.
    const QString digest = HandOverSocketPath(name);
    EXPECT_LE(QFile::encodeName(digest).size(), 106);
    EXPECT_TRUE(digest.startsWith(longDir + QLatin1Char('/'))) << digest.toStdString();
    EXPECT_EQ(HandOverSocketPath(name), digest) << "the same for the same folder";

    // A runtime folder too long for any socket name: the user's own folder instead.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(longerDir));
    // When the folder leaves no room even for a short name, the per-user folder under the
    // temporary folder is used, named after the effective user id.
    EXPECT_EQ(HandOverSocketPath(name), RuntimeDir() + QLatin1Char('/') + name + ".socket");
    EXPECT_EQ(RuntimeDir(), QDir::tempPath() + QStringLiteral("/lensora-%1").arg(::geteuid()));
    qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
