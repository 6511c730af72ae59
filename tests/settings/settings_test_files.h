// File helpers shared by the settings tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <iconv.h>

#include <array>
#include <optional>

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An empty array comes back both when the file cannot be opened and when it is empty, so
    // callers cannot tell the two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate drops any earlier content, and the result is false unless every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline QByteArray Utf16Le(const QString& text, bool withBom)
{
    // The mark is the UTF-16 little-endian byte order mark, and it is left out when withBom is
    // false.
    QByteArray out = withBom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        // Each UTF-16 code unit is written low byte first, so a character outside the BMP comes
        // out as its two surrogate units.
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// The text in a legacy encoding, converted with iconv; nullopt when iconv cannot.
inline std::optional<QByteArray> InCodePage(const QString& text, const char* encoding)
{
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray in = text.toUtf8();
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    // The output buffer is four times the UTF-8 input plus 16 bytes; if iconv fills it, the call
    // fails and the result is nullopt.
    QByteArray out(in.size() * 4 + 16, '\0');
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return std::nullopt;
    // The bytes iconv did not use at the end are cut off, so only the converted text is left.
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

// Names of the files in a folder, sorted.
inline QStringList FilesIn(const QString& dir)
{
    // Only files are listed, hidden ones included, so subfolders and the dot entries never appear.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
