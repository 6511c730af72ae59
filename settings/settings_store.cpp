/*
 * Reads and writes the settings kept in the per-user store file and in the label font file. Each
 * store operation loads the whole file with LoadRegistryFile and reads or changes values of one
 * key; a write then saves the file back with SaveRegistryFile. DWORDs are kept as four bytes,
 * least significant first, and strings as UTF-16LE with a terminator. The result of each write
 * sets g_unsaved (per value) or g_labelFontUnsaved, and the reads skip marked values, so a choice
 * in g_settings that could not be saved is not replaced by the older file. Setting either path
 * clears its marks.
 */
#include "settings/settings_store.h"

#include "platform/paths.h"
#include "settings/log_font_record.h"
#include "settings/measure_settings.h"
#include "settings/private_profile.h"
#include "settings/registry_file.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace {

// The other three keys lie below this one, so creating any of them makes KeyExists(kProgramKey)
// true; EnsureSettingsKey tests this key to detect a first start.
const QString kProgramKey = QStringLiteral("SOFTWARE\\Brevantix");
const QString kFontKey = QStringLiteral("SOFTWARE\\Brevantix\\font");
const QString kLanguageKey = QStringLiteral("SOFTWARE\\Brevantix\\LanguageID");
const QString kUnitsKey = QStringLiteral("SOFTWARE\\Brevantix\\Units");

// Sizes of the fields a read may fill, bytes.
constexpr qsizetype kUnitFieldBytes = 64;
// A later write of "unit" stores this many bytes of the unit buffer.
constexpr qsizetype kUnitWriteBytes = 12;

// Empty means the default path under UserConfigDir() is used.
QString g_storePath;
QString g_labelFontPath;
// Values of the store whose last write failed, named key path + "\\" + value name, and whether
// the last write of the label font record failed: for them g_settings holds newer choices than
// the files.
QSet<QString> g_unsaved;
bool g_labelFontUnsaved = false;

// Builds the entry for g_unsaved: the key path, a backslash, then the value name.
QString UnsavedName(const QString& keyPath, const QString& name)
{
    return keyPath + QLatin1Char('\\') + name;
}

struct NewValue {
    QString name;
    uint32_t type;
    QByteArray data;
};

// Four bytes, least significant first, which is the layout ReadDwordFrom expects: 255 gives ff 00
// 00 00, and 0x12345678 gives 78 56 34 12.
QByteArray DwordBytes(uint32_t value)
{
    QByteArray data;
    for (int shift = 0; shift < 32; shift += 8)
        data.append(static_cast<char>((value >> shift) & 0xFF));
    return data;
}

NewValue Dword(const QString& name, uint32_t value)
{
    return NewValue{name, kRegDword, DwordBytes(value)};
}

// The text's UTF-16LE units and terminator, zero-padded to at least minBytes.
QByteArray SzBytes(std::u16string_view text, qsizetype minBytes)
{
    QByteArray data;
    for (char16_t u : text) {
        data.append(static_cast<char>(u & 0xFF));
        data.append(static_cast<char>(u >> 8));
    }
    // The two zero bytes are the UTF-16 terminator. Padding only lengthens and never cuts: "mm"
    // with minBytes 12 is m 0 m 0 0 0 plus six more zeros, while a 7-unit text stays at 16 bytes.
    data.append(2, '\0');
    if (data.size() < minBytes)
        data.append(minBytes - data.size(), '\0');
    return data;
}

// Sets the values of one key in one load and save; a missing key stores nothing (and is no
// failure). False when the file could not be written.
bool WriteValues(const QString& keyPath, std::initializer_list<NewValue> values)
{
    // All values go in with one load and one save. Each value's g_unsaved mark follows the save
    // result, so a later successful write of the same value clears it.
    const QString path = SettingsStorePath();
    LoadedRegistry loaded = LoadRegistryFile(path);
    // Returning here, before any save, leaves g_unsaved untouched, so a mark from an earlier
    // failed write stays.
    if (!loaded.store.KeyExists(keyPath))
        return true;
    for (const NewValue& value : values)
        loaded.store.SetValue(keyPath, value.name, value.type, value.data);
    const bool saved = SaveRegistryFile(path, loaded);
    for (const NewValue& value : values) {
        if (saved)
            g_unsaved.remove(UnsavedName(keyPath, value.name));
        else
            g_unsaved.insert(UnsavedName(keyPath, value.name));
    }
    return saved;
}

// A REG_DWORD of 4 bytes; anything else leaves target unchanged.
bool ReadDwordFrom(const CRegistryStore& store, const QString& keyPath, const QString& name,
                   uint32_t& target)
{
    // While the value is marked, the file holds an older choice than g_settings; returning false
    // keeps the field as it is.
    if (g_unsaved.contains(UnsavedName(keyPath, name)))
        return false;
    const RegistryValue* value = store.FindValue(keyPath, name);
    if (value == nullptr || value->type != kRegDword || value->data.size() != 4)
        return false;
    uint32_t number = 0;
    // Rebuilds the number from data[3] down to data[0], the reverse of DwordBytes: bytes 78 56 34
    // 12 give 0x12345678.
    for (int i = 3; i >= 0; --i)
        number = number << 8 | static_cast<uint8_t>(value->data[i]);
    target = number;
    return true;
}

// Used for fields taken without limits (line type and colours); the number is converted to the
// field's type as it stands.
template <typename Field>
void ReadDword(const QString& keyPath, const QString& name, Field& field)
{
    const LoadedRegistry loaded = LoadRegistryFile(SettingsStorePath());
    uint32_t number = 0;
    if (ReadDwordFrom(loaded.store, keyPath, name, number))
        field = static_cast<Field>(number);
}

// A signed number stored as a REG_DWORD, limited to lowest..highest: the store is a file anyone
// may edit, and the widths, sizes and digit counts read from it go into pixel and text
// arithmetic.
int32_t Limited(uint32_t number, int32_t lowest, int32_t highest)
{
    // The unsigned number is first taken as signed, so 0xFFFFFFFF becomes -1. A line width of -1
    // then becomes 1, and a font size of 0x80000000 becomes 0.
    return std::clamp(static_cast<int32_t>(number), lowest, highest);
}

void ReadLimitedDword(const QString& keyPath, const QString& name, int32_t& field,
                      int32_t lowest, int32_t highest)
{
    const LoadedRegistry loaded = LoadRegistryFile(SettingsStorePath());
    uint32_t number = 0;
    if (ReadDwordFrom(loaded.store, keyPath, name, number))
        field = Limited(number, lowest, highest);
}

// The text of a REG_SZ up to its first terminator; empty for a missing value or another type.
QString SzText(const RegistryValue* value)
{
    if (value == nullptr || value->type != kRegSz)
        return {};
    QString text;
    // Pairs bytes into UTF-16LE units and stops at the first zero unit; a trailing odd byte is
    // ignored, so the 5 bytes m 0 m 0 x give "mm".
    for (qsizetype i = 0; i + 1 < value->data.size(); i += 2) {
        const auto u = static_cast<char16_t>(static_cast<uint8_t>(value->data[i]) |
                                             static_cast<uint8_t>(value->data[i + 1]) << 8);
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return text;
}

void ReadUnitFrom(const CRegistryStore& store)
{
    if (g_unsaved.contains(UnsavedName(kUnitsKey, QStringLiteral("unit"))))
        return;
    const RegistryValue* value = store.FindValue(kUnitsKey, QStringLiteral("unit"));
    // Data larger than kUnitFieldBytes is refused as a whole rather than cut, which leaves the
    // unit unchanged.
    if (value == nullptr || value->type != kRegSz || value->data.size() > kUnitFieldBytes)
        return;
    std::u16string text;
    for (qsizetype i = 0; i + 1 < value->data.size(); i += 2) {
        const auto u = static_cast<char16_t>(static_cast<uint8_t>(value->data[i]) |
                                             static_cast<uint8_t>(value->data[i + 1]) << 8);
        if (u == 0)
            break;
        text.push_back(u);
    }
    // 32 units without a terminator do not fit the buffer with its terminator.
    if (text.size() >= std::size(g_settings.unit))
        return;
    g_settings.SetUnit(text);
}

} // namespace

void SetSettingsStorePath(const QString& path)
{
    g_storePath = path;
    // The marks describe the previous file, so all of them are dropped; the label font mark is
    // separate and is reset by SetLabelFontPath.
    g_unsaved.clear();
}

QString SettingsStorePath()
{
    if (!g_storePath.isEmpty())
        return g_storePath;
    return UserConfigDir() + QLatin1Char('/') + QLatin1String(kSettingsStoreFileName);
}

void SetLabelFontPath(const QString& path)
{
    g_labelFontPath = path;
    g_labelFontUnsaved = false;
}

QString LabelFontPath()
{
    if (!g_labelFontPath.isEmpty())
        return g_labelFontPath;
    return UserConfigDir() + QLatin1Char('/') + QLatin1String(kLabelFontFileName);
}

bool EnsureSettingsKey()
{
    const QString path = SettingsStorePath();
    LoadedRegistry loaded = LoadRegistryFile(path);
    // An existing program key means the store was set up before; nothing is saved then.
    if (loaded.store.KeyExists(kProgramKey))
        return true;
    CRegistryStore& store = loaded.store;
    // CreateKey also lists the parents, so afterwards the program key exists and the next call
    // returns early. Values are set in the order written here, which becomes their order in the
    // file.
    store.CreateKey(kFontKey);
    for (const NewValue& v : {Dword(QStringLiteral("fontcolor"), 255),
                              Dword(QStringLiteral("LineColor"), 255),
                              Dword(QStringLiteral("MeasureTxtColor"), 255),
                              Dword(QStringLiteral("fontsize"), 19),
                              Dword(QStringLiteral("Linewidth"), 2),
                              Dword(QStringLiteral("Linetype"), 0)})
        store.SetValue(kFontKey, v.name, v.type, v.data);
    store.CreateKey(kLanguageKey);
    for (const NewValue& v : {Dword(QStringLiteral("LanID"), 0),
                              Dword(QStringLiteral("SubLanIDD"), 0),
                              Dword(QStringLiteral("SWITCH"), 1)})
        store.SetValue(kLanguageKey, v.name, v.type, v.data);
    store.CreateKey(kUnitsKey);
    // Stores "mm" with its terminator as 6 bytes, without the 12-byte padding that
    // WriteUnitSettings uses.
    store.SetValue(kUnitsKey, QStringLiteral("unit"), kRegSz, SzBytes(u"mm", 0));
    store.SetValue(kUnitsKey, QStringLiteral("decimal"), kRegDword, DwordBytes(3));
    return SaveRegistryFile(path, loaded);
}

void ReadLanguage(uint32_t& langId, uint32_t& subLangId)
{
    // Both values come from one load, and each ReadDwordFrom succeeds or fails on its own.
    const LoadedRegistry loaded = LoadRegistryFile(SettingsStorePath());
    ReadDwordFrom(loaded.store, kLanguageKey, QStringLiteral("LanID"), langId);
    ReadDwordFrom(loaded.store, kLanguageKey, QStringLiteral("SubLanIDD"), subLangId);
}

bool WriteLanguage(uint32_t primary, uint32_t sub)
{
    return WriteValues(kLanguageKey,
                {Dword(QStringLiteral("LanID"), primary), Dword(QStringLiteral("SubLanIDD"), sub)});
}

void ReadLineWidth()
{
    // Widths of 1 or less all draw one pixel wide.
    ReadLimitedDword(kFontKey, QStringLiteral("Linewidth"), g_settings.lineWidth, 1,
                     kMaxPenWidth);
}

void ReadLineType()
{
    ReadDword(kFontKey, QStringLiteral("Linetype"), g_settings.lineType);
}

void ReadLineColor()
{
    ReadDword(kFontKey, QStringLiteral("LineColor"), g_settings.lineColor);
}

void ReadTextColor()
{
    ReadDword(kFontKey, QStringLiteral("MeasureTxtColor"), g_settings.textColor);
}

void ReadFontSize()
{
    ReadLimitedDword(kFontKey, QStringLiteral("fontsize"), g_settings.fontSize, 0, kMaxFontSize);
}

void ReadUnitSettings()
{
    // Unit and decimals are read from the same load, and a failure of one does not stop the other.
    const LoadedRegistry loaded = LoadRegistryFile(SettingsStorePath());
    ReadUnitFrom(loaded.store);
    uint32_t decimals = 0;
    if (ReadDwordFrom(loaded.store, kUnitsKey, QStringLiteral("decimal"), decimals))
        g_settings.decimals = Limited(decimals, 0, kMaxDecimals);
}

void ReadLabelFont()
{
    if (g_labelFontUnsaved)
        return;
    // Unlike the store reads, a missing file or a malformed entry leaves labelFont cleared, not
    // unchanged.
    g_settings.labelFont = LogFontW{};
    std::array<uint8_t, kLogFontBytes> bytes{};
    if (ReadProfileStruct(LabelFontPath(), u"FONT", u"LOGFONT", bytes))
        g_settings.labelFont = LogFontFromBytes(bytes);
}

bool WriteLineWidth()
{
    return WriteValues(kFontKey, {Dword(QStringLiteral("Linewidth"),
                                 static_cast<uint32_t>(g_settings.lineWidth))});
}

bool WriteLineType()
{
    return WriteValues(kFontKey,
                {Dword(QStringLiteral("Linetype"), static_cast<uint32_t>(g_settings.lineType))});
}

bool WriteLineColor()
{
    return WriteValues(kFontKey, {Dword(QStringLiteral("LineColor"), g_settings.lineColor)});
}

bool WriteTextColor()
{
    return WriteValues(kFontKey, {Dword(QStringLiteral("MeasureTxtColor"), g_settings.textColor)});
}

bool WriteUnitSettings()
{
    // A unit text longer than five units is stored whole with its terminator rather than cut.
    return WriteValues(kUnitsKey,
                {NewValue{QStringLiteral("unit"), kRegSz,
                          SzBytes(g_settings.UnitText(), kUnitWriteBytes)},
                 Dword(QStringLiteral("decimal"), static_cast<uint32_t>(g_settings.decimals))});
}

bool SaveLabelFont()
{
    // The height goes through int64_t so that the magnitude of the most negative int32_t,
    // 2147483648, does not overflow; it is then capped at 2147483647. An lfHeight of -19 gives a
    // fontSize of 19.
    const int64_t height = g_settings.labelFont.lfHeight;
    const int64_t magnitude = height < 0 ? -height : height;
    g_settings.fontSize =
        static_cast<int32_t>(std::min<int64_t>(magnitude, std::numeric_limits<int32_t>::max()));
    // Both writes are attempted even when the first fails. The "fontsize" result is recorded in
    // g_unsaved by WriteValues, and the record's result sets g_labelFontUnsaved.
    const bool stored = WriteValues(kFontKey, {Dword(QStringLiteral("fontsize"),
                                                     static_cast<uint32_t>(g_settings.fontSize))});
    const std::array<uint8_t, kLogFontBytes> bytes = LogFontToBytes(g_settings.labelFont);
    g_labelFontUnsaved = !WriteProfileStruct(LabelFontPath(), u"FONT", u"LOGFONT", bytes);
    return !g_labelFontUnsaved && stored;
}

QString ReadLastCamera()
{
    const LoadedRegistry loaded = LoadRegistryFile(SettingsStorePath());
    // No unsaved check here: the id comes from the file as stored. SzText gives empty for a
    // missing value or one of another type.
    return SzText(loaded.store.FindValue(kProgramKey, QStringLiteral("LastCamera")));
}

bool WriteLastCamera(const QString& id)
{
    const std::u16string text = id.toStdU16String();
    // A minBytes of 0 stores the exact size: the id's units and one terminator.
    return WriteValues(kProgramKey,
                       {NewValue{QStringLiteral("LastCamera"), kRegSz, SzBytes(text, 0)}});
}
