// File names as text and back, for names that are not valid UTF-8 too: a byte that is not part
// of a valid UTF-8 sequence becomes the lone surrogate U+DC80 + (byte - 0x80) in the text, and
// back again, so the text of every name opens the same file. Valid UTF-8 never decodes to a
// lone surrogate (only to whole pairs), so no other name gives the same text.
#pragma once

#include <QByteArray>
#include <QString>

// The text of a file name or path given as bytes.
QString FileNameText(const QByteArray& bytes);

// The bytes of a file name or path made by FileNameText (or any text): lone surrogates
// U+DC80..U+DCFF give back their byte; everything else is UTF-8. What QFile::encodeName gives
// for a text without such surrogates.
QByteArray FileNameBytes(const QString& text);

// The text to show for a name or path made by FileNameText: each byte that was not UTF-8 is
// shown as the replacement character U+FFFD.
QString DisplayFileName(const QString& text);
