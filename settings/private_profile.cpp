/*
 * Reads and writes INI entries on top of LoadIni, which sorts a path into missing, unusable or
 * decoded. A read loads and decodes the whole file on every call, then searches the text with
 * FindProfileValue. A write loads the file and moves an unusable one aside. It then rewrites the
 * text with SetProfileValue in the file's own newline style and re-encodes it in the file's
 * encoding before replacing the file atomically. Struct entries take the same string paths, in the
 * profile struct encoding.
 */
#include "settings/private_profile.h"

#include "platform/atomic_file.h"
#include "platform/move_aside.h"
#include "settings/ini_decoder.h"
#include "settings/profile_struct.h"
#include "settings/profile_text.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Missing lets a write create the file. Unusable means the file exists but could not be read or
// decoded, and a write must not overwrite it.
enum class FileState { Missing, Unusable, Decoded };

struct LoadedIni {
    FileState state = FileState::Missing;
    DecodedIni ini;
};

LoadedIni LoadIni(const QString& path)
{
    LoadedIni loaded;
    if (path.isEmpty())
        return loaded;
    const QFileInfo info(path);
    // A dangling symlink does not count as missing; since isFile is false for it, the next check
    // marks it unusable.
    if (!info.exists() && !info.isSymLink())
        return loaded;
    loaded.state = FileState::Unusable;
    // The size is checked before reading so an oversized file is never loaded; directories and
    // other non-files are unusable too.
    if (!info.isFile() || info.size() > kMaxIniFileBytes)
        return loaded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return loaded;
    const QByteArray bytes = file.readAll();
    // The size is checked again after reading, because the file can grow between the size check
    // and the read.
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxIniFileBytes)
        return loaded;
    std::optional<DecodedIni> decoded = DecodeIniBytes(bytes, info.fileName());
    if (!decoded)
        return loaded;
    loaded.state = FileState::Decoded;
    loaded.ini = std::move(*decoded);
    return loaded;
}

} // namespace

QString CutToCapacity(QString text, int capacity)
{
    // A capacity of 0 or less leaves no room even for the terminator, so the result is empty.
    if (capacity <= 0)
        return {};
    // For example, capacity 5 keeps 4 units; if unit 3 is a high surrogate and unit 4 its low
    // half, only 3 units are kept.
    if (text.size() >= capacity) {
        qsizetype length = capacity - 1;
        if (length > 0 && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
}

std::optional<QString> ReadProfileValue(const QString& path, QStringView section,
                                        QStringView key)
{
    const LoadedIni loaded = LoadIni(path);
    if (loaded.state != FileState::Decoded)
        return std::nullopt;
    return FindProfileValue(loaded.ini.text, section, key);
}

QString ReadProfileString(const QString& path, QStringView section, QStringView key,
                          QStringView defaultText, int capacity)
{
    std::optional<QString> value = ReadProfileValue(path, section, key);
    // The default text is cut the same way as a found value.
    return CutToCapacity(value ? std::move(*value) : defaultText.toString(), capacity);
}

bool WriteProfileString(const QString& path, QStringView section, QStringView key,
                        QStringView value)
{
    if (path.isEmpty() || !IsWritableProfileEntry(section, key, value))
        return false;
    LoadedIni loaded = LoadIni(path);
    if (loaded.state == FileState::Unusable) {
        // Keep the damaged file for the user; never write over what could not be read.
        if (MoveFileAside(path).isEmpty())
            return false;
        // Once the damaged file is moved aside, the write starts from empty text with the default
        // UTF-8 encoding, as for a missing file.
        loaded = LoadedIni{};
    }
    const QString& text = loaded.ini.text;
    // The newline style comes from the existing text, so edits keep the file's line endings.
    const QString updated = SetProfileValue(text, section, key, value, ProfileNewline(text));
    return WriteFileAtomically(path, EncodeIniText(updated, loaded.ini.encoding));
}

bool ReadProfileStruct(const QString& path, QStringView section, QStringView key,
                       std::span<uint8_t> out)
{
    const std::optional<QString> value = ReadProfileValue(path, section, key);
    // Short-circuits on a missing value, so DecodeProfileStruct, and any change to out, happens
    // only when an entry exists.
    return value && DecodeProfileStruct(*value, out);
}

bool WriteProfileStruct(const QString& path, QStringView section, QStringView key,
                        std::span<const uint8_t> bytes)
{
    return WriteProfileString(path, section, key, EncodeProfileStruct(bytes));
}
