// Numbers in labels, edits and stored files, always in the C locale whatever the desktop's.
#pragma once

#include <QString>
#include <QStringView>

// value with decimals digits after the decimal point, as printf's "%.*f" writes it in the C
// locale ("1.50", "-0.25", "nan", "inf"). decimals is limited to 0..60.
QString FormatFixed(double value, int decimals);

// The number at the start of text as the C runtime's atof reads it in the C locale: leading
// white space, sign, digits with a fraction and exponent, "inf", "nan", hexadecimal; 0 when the
// text does not start with a number. Only ASCII characters can belong to the number.
double LeadingNumber(QStringView text);

// Like LeadingNumber, but the whole text (blanks around it allowed) must be one finite number;
// nothing otherwise. "1,5", "1.5x" and "" give nothing.
bool ParseWholeNumber(QStringView text, double& value);
