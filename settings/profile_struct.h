// The private-profile encoding of a fixed-size record: every byte as two upper-case hexadecimal
// digits, in order, then two more digits holding the sum of the bytes modulo 256.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

QString EncodeProfileStruct(std::span<const uint8_t> bytes);

// Fills out from text when it holds exactly 2 * out.size() + 2 hexadecimal digits (either case)
// with a matching checksum; otherwise returns false and leaves out untouched.
bool DecodeProfileStruct(QStringView text, std::span<uint8_t> out);
