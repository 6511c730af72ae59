/*
 * Decodes INI file bytes. A byte-order mark selects UTF-16LE, UTF-16BE or UTF-8. Without one,
 * strict UTF-8 is tried first, and if that fails the bytes are converted with iconv from a Windows
 * code page read from trailing digits of the file name. DecodedIni records the encoding found so
 * that EncodeIniText can write text back with the same mark. Code-page files are written back as
 * UTF-8 without a mark. Every decoder is strict, so one invalid byte fails the whole file instead
 * of being replaced.
 */
#include "settings/ini_decoder.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace {

// These pages alone are accepted, both when read from a file name and by DecodeCodePage.
constexpr std::array<int, 14> kCodePages = {874,  932,  936,  949,  950,  1250, 1251,
                                            1252, 1253, 1254, 1255, 1256, 1257, 1258};

bool StartsWith(QByteArrayView bytes, std::initializer_list<unsigned char> prefix)
{
    // A view shorter than the prefix never matches, so empty input falls through to plain UTF-8.
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

std::optional<QString> DecodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // The caller strips the byte-order mark; a second one is kept as text.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // hasError is set by any invalid sequence, so one bad byte rejects the whole text rather than
    // yielding U+FFFD.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> DecodeUtf16(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // An odd byte count would leave half a code unit at the end, so it is rejected before
    // decoding.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    return DecodeStrict(encoding, bytes);
}

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // iconv_open returns (iconv_t)-1 when it cannot open the conversion, for example for a page
    // the local iconv lacks; the destructor closes only a valid handle.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

int CodePageFromFileName(QStringView fileName)
{
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole name. For example,
    // "dir/lang936.ini" gives base "lang936", digits "936" and page 936.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    QStringView base = fileName.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base = base.left(dot);
    qsizetype start = base.size();
    while (start > 0 && base[start - 1].unicode() >= u'0' && base[start - 1].unicode() <= u'9')
        --start;
    const QStringView digits = base.mid(start);
    // A name ending in more than four digits yields 0; the limit also keeps number within int.
    if (digits.isEmpty() || digits.size() > 4)
        return 0;
    int number = 0;
    for (QChar c : digits)
        number = number * 10 + (c.unicode() - u'0');
    for (int page : kCodePages) {
        if (page == number)
            return number;
    }
    return 0;
}

std::optional<QString> DecodeCodePage(QByteArrayView bytes, int codePage)
{
    bool known = false;
    for (int page : kCodePages)
        known = known || page == codePage;
    if (!known)
        return std::nullopt;
    char name[16];
    // This gives names like "CP936" or "CP1258", well within 16 bytes.
    std::snprintf(name, sizeof name, "CP%d", codePage);
    // No //IGNORE or //TRANSLIT: a byte the code page does not define fails the conversion.
    IconvHandle cd("UTF-8", name);
    if (!cd.valid())
        return std::nullopt;

    QByteArray out;
    std::array<char, 4096> chunk;
    // iconv takes a non-const char** for its input but advances the pointer without writing
    // through it.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    bool flushing = false;
    // Output goes out in 4096-byte chunks. E2BIG means a chunk filled up, so the loop continues
    // after appending it. After the input is done, one call with null input flushes state.
    for (;;) {
        char* outPtr = chunk.data();
        size_t outLeft = chunk.size();
        const size_t rc = flushing ? iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        // The bytes written are appended before rc is checked, so E2BIG rounds lose nothing.
        out.append(chunk.data(), static_cast<qsizetype>(chunk.size() - outLeft));
        if (rc != static_cast<size_t>(-1)) {
            if (flushing)
                break;
            flushing = true; // emit what a stateful code page (1258) still holds back
            continue;
        }
        if (error != E2BIG)
            return std::nullopt; // EILSEQ: undefined bytes; EINVAL: cut-off sequence at the end
    }
    return QString::fromUtf8(out);
}

std::optional<DecodedIni> DecodeIniBytes(QByteArrayView bytes, QStringView fileName)
{
    // Files above the size limit are refused before any decoding.
    if (bytes.size() > kMaxIniFileBytes)
        return std::nullopt;
    DecodedIni result;
    std::optional<QString> text;
    if (StartsWith(bytes, {0xFF, 0xFE})) {
        result.encoding = IniEncoding::Utf16LeBom;
        text = DecodeUtf16(QStringConverter::Utf16LE, bytes.sliced(2));
    } else if (StartsWith(bytes, {0xFE, 0xFF})) {
        result.encoding = IniEncoding::Utf16BeBom;
        text = DecodeUtf16(QStringConverter::Utf16BE, bytes.sliced(2));
    } else if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        result.encoding = IniEncoding::Utf8Bom;
        text = DecodeStrict(QStringConverter::Utf8, bytes.sliced(3));
    } else {
        result.encoding = IniEncoding::Utf8;
        // Text that is valid UTF-8, such as pure ASCII, is taken as UTF-8 and never reaches the
        // code-page path.
        text = DecodeStrict(QStringConverter::Utf8, bytes);
        if (!text) {
            result.encoding = IniEncoding::CodePage;
            // A name without known page digits gives 0, which DecodeCodePage rejects, so the whole
            // decode fails.
            result.codePage = CodePageFromFileName(fileName);
            text = DecodeCodePage(bytes, result.codePage);
        }
    }
    if (!text)
        return std::nullopt;
    result.text = std::move(*text);
    return result;
}

QByteArray EncodeIniText(QStringView text, IniEncoding encoding)
{
    QByteArray out;
    switch (encoding) {
    case IniEncoding::Utf16LeBom:
    case IniEncoding::Utf16BeBom: {
        const bool little = encoding == IniEncoding::Utf16LeBom;
        out.reserve(2 + text.size() * 2);
        // After the mark, each UTF-16 code unit is split into two bytes in the chosen order;
        // surrogate pairs pass through as two units.
        out.append(little ? "\xFF\xFE" : "\xFE\xFF", 2);
        for (QChar c : text) {
            const char lo = static_cast<char>(c.unicode() & 0xFF);
            const char hi = static_cast<char>(c.unicode() >> 8);
            out.append(little ? lo : hi);
            out.append(little ? hi : lo);
        }
        return out;
    }
    case IniEncoding::Utf8Bom:
        out = QByteArray("\xEF\xBB\xBF", 3);
        break;
    case IniEncoding::Utf8:
    // Both write UTF-8 without a mark, so code-page text comes back as UTF-8.
    case IniEncoding::CodePage:
        break;
    }
    out.append(text.toUtf8());
    return out;
}
