// Value of one hexadecimal digit, for the text encodings of the store and INI records.
#pragma once

#include <QChar>

// 0..15 for 0-9, A-F and a-f; -1 for any other character.
inline int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}
