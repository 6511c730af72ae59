#include "platform/file_name.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80 .. U+DCFF stand for the bytes 0x80 .. 0xFF

// True when text[i] stands for a byte: one of the escape surrogates that does not close a
// surrogate pair (the second half of a character above U+FFFF may have the same value).
bool IsEscapedByte(const QString& text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    return unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
qsizetype Utf8SequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace

QString FileNameText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // The longest valid run at once.
        qsizetype end = i;
        for (qsizetype n; end < bytes.size() && (n = Utf8SequenceLength(bytes, end)) > 0;)
            end += n;
        if (end > i) {
            text += QString::fromUtf8(bytes.constData() + i, end - i);
            i = end;
            continue;
        }
        text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
        ++i;
    }
    return text;
}

QByteArray FileNameBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsEscapedByte(text, i))
            continue;
        bytes += QStringView(text).sliced(start, i - start).toUtf8();
        if (i < text.size())
            bytes += static_cast<char>(text[i].unicode() - kEscapeBase);
        start = i + 1;
    }
    return bytes;
}

QString DisplayFileName(const QString& text)
{
    QString shown = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsEscapedByte(text, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}
