// The per-user key-value store that stands in for the registry hive HKEY_CURRENT_USER.
//
// Store file format (UTF-8, LF line ends; CR LF accepted on reading):
//
//   ; comment lines start with ';', blank lines are ignored
//   [HKEY_CURRENT_USER\SOFTWARE\Brevantix\font]
//   "LineColor"=dword:000000ff
//   [HKEY_CURRENT_USER\SOFTWARE\Brevantix\Units]
//   "unit"=sz(12):"cm"
//   "raw"=hex(3):01,ff,00
//
// A section names one key; a key also exists when a key below it is listed. Each value line
// holds the quoted value name, '=', and the data in one of three forms:
//   dword:XXXXXXXX    a REG_DWORD of 4 bytes, eight hexadecimal digits, most significant first;
//   sz(N):"text"      a REG_SZ of exactly N bytes: the text in UTF-16LE followed by zero bytes
//                     up to N (a terminated "mm" is sz(6):"mm");
//   hex(T):bb,bb,...  any other value: type number T (hexadecimal) and its bytes.
// In quoted names and texts, \\ is a backslash, \" a quote and \uXXXX any UTF-16 unit.
// Keys and values keep their order; names match without regard to case. Anything else makes
// the whole file corrupt.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "settings/folded_name_index.h"


#include <cstdint>
#include <map>
#include <optional>
#include <vector>

inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

// Largest value accepted, bytes.
inline constexpr qsizetype kMaxRegistryValueBytes = 1024 * 1024;

struct RegistryValue {
    QString name;
    uint32_t type = 0;
    QByteArray data;
};

struct RegistryKey {
    QString path; // below HKEY_CURRENT_USER, '\'-separated, e.g. "SOFTWARE\Brevantix\font"
    std::vector<RegistryValue> values;
};

class CRegistryStore {
public:
    // True when the key is listed or a listed key lies below it.
    bool KeyExists(QStringView path) const;
    // Lists the key (its parents then exist as well). False for an invalid path.
    bool CreateKey(QStringView path);
    // Removes the key and every key below it.
    void DeleteKey(QStringView path);
    // Sets a value of an existing key, replacing one of the same name in place or appending.
    // False when the key does not exist or the value is larger than kMaxRegistryValueBytes.
    bool SetValue(QStringView keyPath, QStringView name, uint32_t type, const QByteArray& data);
    // The value, or nullptr when the key or the value is missing.
    const RegistryValue* FindValue(QStringView keyPath, QStringView name) const;

    const std::vector<RegistryKey>& Keys() const { return m_keys; }

    // The store file's text.
    QByteArray ToText() const;
    // Parses a store file; nullopt when it is not valid UTF-8 or any line is malformed. Time and
    // memory grow linearly with the file (for names of bounded length).
    static std::optional<CRegistryStore> FromText(QByteArrayView text);

    static bool IsValidKeyPath(QStringView path);

private:
    // Index in m_keys of the key listed under path, or -1.
    qsizetype KeyIndex(QStringView path) const;
    // Lists a valid path that is not listed yet; returns its index.
    qsizetype AddKey(QStringView path);
    // Index in the key's values of the value named name (whose FoldedHash is hash), or -1.
    qsizetype ValueIndex(qsizetype keyIndex, QStringView name, size_t hash) const;
    void SetValueAt(qsizetype keyIndex, RegistryValue&& value);
    // Makes room for more values in the key without moving its values or index again.
    void ReserveValues(qsizetype keyIndex, size_t more);
    void RebuildIndex();

    std::vector<RegistryKey> m_keys;
    // Case-folded key path -> index in m_keys. Ordered, so that the keys below a path follow it.
    std::map<QString, qsizetype> m_keyIndex;
    // Per key (same order as m_keys): hash of the case-folded value name -> index in its values.
    std::vector<CFoldedNameIndex> m_valueIndex;
};
