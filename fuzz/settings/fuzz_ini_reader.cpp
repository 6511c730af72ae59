// Decodes arbitrary bytes as an INI file, looks keys up and edits them; an edit must always be
// found again by the reader.
#include "settings/ini_decoder.h"
#include "settings/profile_struct.h"
#include "settings/profile_text.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

const char* const kFileNames[] = {"English1252.ini", "Japanese932.ini", "Chinese936.ini",
                                  "Korean949.ini",   "Chinese950.ini",  "Thai874.ini",
                                  "Vietnamese1258.ini", "Measurefont.ini"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString fileName = QString::fromLatin1(kFileNames[data[0] % std::size(kFileNames)]);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    const std::optional<DecodedIni> decoded = DecodeIniBytes(bytes, fileName);
    if (!decoded)
        return 0;
    const QString& text = decoded->text;

    // Section and key taken from the text itself, so that matches happen.
    const QString section = text.left(8);
    const QString key = text.mid(8, 8);
    (void)FindProfileValue(text, section, key);
    (void)FindProfileValue(text, u"Kelvarin", u"Load");
    if (std::optional<QString> font = FindProfileValue(text, u"FONT", u"LOGFONT")) {
        std::array<uint8_t, 92> record{};
        (void)DecodeProfileStruct(*font, record);
    }

    if (IsWritableProfileEntry(section, key, u"value")) {
        const QString edited =
            SetProfileValue(text, section, key, u"value", ProfileNewline(text));
        const std::optional<QString> found = FindProfileValue(edited, section, key);
        if (!found || *found != QStringLiteral("value"))
            std::abort();
        // Re-encoding in the file's own encoding must decode to the same text.
        const QByteArray written = EncodeIniText(edited, decoded->encoding);
        const std::optional<DecodedIni> again = DecodeIniBytes(written, fileName);
        if (!again || again->text != edited)
            std::abort();
    }
    return 0;
}
