#include "settings/registry_store.h"
#include "settings/hex_digit.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

const QString kRootPrefix = QStringLiteral("HKEY_CURRENT_USER\\");

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A hash of the name's case-folded form: names that are the same name hash alike.
size_t FoldedHash(QStringView name)
{
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](char32_t c) {
        hash ^= c;
        hash *= 1099511628211ull;
    };
    const char16_t* const units = name.utf16();
    qsizetype i = 0;
    // Plain ASCII names (the usual ones) take the short way.
    for (; i < name.size() && units[i] < 0x80; ++i) {
        const char16_t u = units[i];
        mix(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u);
    }
    for (; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.unicode() < 0x80) {
            const char16_t u = c.unicode();
            mix(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u);
        } else if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            mix(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1])));
            ++i;
        } else {
            mix(c.toCaseFolded().unicode());
        }
    }
    return static_cast<size_t>(hash);
}

// The name with every code point case-folded as SameName folds it: two names are the same
// name exactly when their folded forms are equal.
QString FoldedName(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.unicode() < 0x80) {
            folded.append(c.toLower());
        } else if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            const char32_t folded32 = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1]));
            if (QChar::requiresSurrogates(folded32))
                folded.append(QChar(QChar::highSurrogate(folded32)))
                    .append(QChar(QChar::lowSurrogate(folded32)));
            else
                folded.append(QChar(static_cast<char16_t>(folded32)));
            ++i;
        } else {
            folded.append(c.toCaseFolded());
        }
    }
    return folded;
}

void AppendHex(QByteArray& out, uint32_t value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*x", digits, static_cast<unsigned>(value));
    out.append(buffer);
}

// A quoted text in the store's escaping: units below 0x20, DEL and unpaired surrogates as
// \uXXXX, backslash and quote escaped, everything else as UTF-8.
void AppendQuoted(QByteArray& out, QStringView text)
{
    out.append('"');
    QString plain;
    auto flush = [&] {
        out.append(plain.toUtf8());
        plain.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pairStart = c.isHighSurrogate() && i + 1 < text.size() &&
                               text[i + 1].isLowSurrogate();
        if (pairStart) {
            plain.append(c).append(text[i + 1]);
            ++i;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate()) {
            flush();
            out.append("\\u");
            AppendHex(out, c.unicode(), 4);
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            plain.append(QLatin1Char('\\')).append(c);
        } else {
            plain.append(c);
        }
    }
    flush();
    out.append('"');
}

// The REG_SZ text form applies when the bytes are UTF-16LE units up to an optional terminator,
// followed only by zero bytes.
std::optional<QString> SzText(const QByteArray& data)
{
    const qsizetype units = data.size() / 2;
    QString text;
    qsizetype i = 0;
    for (; i < units; ++i) {
        const char16_t u = static_cast<char16_t>(static_cast<uint8_t>(data[2 * i]) |
                                                 static_cast<uint8_t>(data[2 * i + 1]) << 8);
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    for (qsizetype b = 2 * i; b < data.size(); ++b) {
        if (data[b] != 0)
            return std::nullopt;
    }
    return text;
}

// The units as a text; an empty one is empty, not null.
QString UnitsText(const std::vector<char16_t>& units)
{
    static constexpr char16_t kNone[1] = {0};
    const char16_t* start = units.empty() ? kNone : units.data();
    return QString(reinterpret_cast<const QChar*>(start), static_cast<qsizetype>(units.size()));
}

// Value of each ASCII character as a hexadecimal digit, -1 for non-digits.
constexpr std::array<int8_t, 128> kHexDigits = [] {
    std::array<int8_t, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[static_cast<size_t>(c)] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                                        : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                        : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                                                               : int8_t{-1};
    return table;
}();

// Reads one value line of the store. Char is char for a line of ASCII bytes taken straight
// from the file, char16_t for a line decoded from UTF-8; both read the same text alike.
template <typename Char>
class LineParser {
public:
    using View = std::basic_string_view<Char>;
    // units: scratch space for quoted texts, kept by the caller across lines.
    LineParser(View line, std::vector<char16_t>& units) : m_line(line), m_units(units) {}

    bool AtEnd() const { return m_pos >= m_line.size(); }
    size_t Left() const { return m_line.size() - m_pos; }
    // literal: ASCII.
    bool Take(std::string_view literal)
    {
        if (Left() < literal.size())
            return false;
        for (size_t i = 0; i < literal.size(); ++i) {
            if (Unit(m_line[m_pos + i]) != static_cast<char16_t>(literal[i]))
                return false;
        }
        m_pos += literal.size();
        return true;
    }
    // A quoted text, then read by Text() and ForEachUnit(). False when it is malformed.
    bool Quoted()
    {
        m_units.clear();
        m_plain = {};
        if (!Take("\""))
            return false;
        // Most texts hold no escape: they are read in place.
        size_t end = m_pos;
        while (end < m_line.size() && m_line[end] != Char('"') && m_line[end] != Char('\\'))
            ++end;
        if (end < m_line.size() && m_line[end] == Char('"')) {
            m_plain = m_line.substr(m_pos, end - m_pos);
            m_inPlace = true;
            m_pos = end + 1;
            return true;
        }
        m_inPlace = false;
        while (m_pos < m_line.size()) {
            const char16_t c = Unit(m_line[m_pos++]);
            if (c == u'"')
                return true;
            if (c != u'\\') {
                m_units.push_back(c);
                continue;
            }
            if (m_pos >= m_line.size())
                return false;
            const char16_t escaped = Unit(m_line[m_pos++]);
            if (escaped == u'\\' || escaped == u'"') {
                m_units.push_back(escaped);
            } else if (escaped == u'u') {
                const std::optional<uint32_t> unit = Hex(4, 4);
                if (!unit)
                    return false;
                m_units.push_back(static_cast<char16_t>(*unit));
            } else {
                return false;
            }
        }
        return false;
    }
    // The last quoted text; an empty one is empty, not null.
    QString Text() const
    {
        if (!m_inPlace)
            return UnitsText(m_units);
        const auto size = static_cast<qsizetype>(m_plain.size());
        if constexpr (std::is_same_v<Char, char>)
            return QString::fromLatin1(m_plain.data() != nullptr ? m_plain.data() : "", size);
        else
            return QStringView(m_plain.data() != nullptr ? m_plain.data() : u"", size).toString();
    }
    size_t TextSize() const { return m_inPlace ? m_plain.size() : m_units.size(); }
    template <typename Sink>
    void ForEachUnit(Sink&& sink) const
    {
        if (m_inPlace) {
            for (Char c : m_plain)
                sink(Unit(c));
        } else {
            for (char16_t c : m_units)
                sink(c);
        }
    }
    // minDigits to maxDigits hexadecimal digits.
    std::optional<uint32_t> Hex(int minDigits, int maxDigits)
    {
        uint32_t value = 0;
        int digits = 0;
        while (digits < maxDigits && m_pos < m_line.size()) {
            const char16_t u = Unit(m_line[m_pos]);
            const int d = u < 0x80 ? kHexDigits[u] : -1;
            if (d < 0)
                break;
            value = value * 16 + static_cast<uint32_t>(d);
            ++digits;
            ++m_pos;
        }
        if (digits < minDigits)
            return std::nullopt;
        return value;
    }
    std::optional<qsizetype> Decimal(qsizetype maxValue)
    {
        qsizetype value = 0;
        int digits = 0;
        while (m_pos < m_line.size() && Unit(m_line[m_pos]) >= u'0' &&
               Unit(m_line[m_pos]) <= u'9') {
            value = value * 10 + (Unit(m_line[m_pos]) - u'0');
            if (value > maxValue)
                return std::nullopt;
            ++digits;
            ++m_pos;
        }
        if (digits == 0)
            return std::nullopt;
        return value;
    }

private:
    static char16_t Unit(Char c) { return static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(c)); }

    View m_line;
    std::vector<char16_t>& m_units;  // the last quoted text when it held an escape
    View m_plain;                    // the last quoted text when it held none
    bool m_inPlace = false;
    size_t m_pos = 0;
};


// A value line (trimmed) into value; false when it is malformed.
template <typename Char>
bool ParseValueLine(std::basic_string_view<Char> line, std::vector<char16_t>& units,
                    RegistryValue& value)
{
    LineParser<Char> p(line, units);
    if (!p.Quoted() || !p.Take("="))
        return false;
    value.name = p.Text();
    if (p.Take("dword:")) {
        const std::optional<uint32_t> number = p.Hex(8, 8);
        if (!number)
            return false;
        value.type = kRegDword;
        const char bytes[4] = {static_cast<char>(*number & 0xFF),
                               static_cast<char>((*number >> 8) & 0xFF),
                               static_cast<char>((*number >> 16) & 0xFF),
                               static_cast<char>(*number >> 24)};
        value.data = QByteArray(bytes, 4);
    } else if (p.Take("sz(")) {
        const std::optional<qsizetype> size = p.Decimal(kMaxRegistryValueBytes);
        if (!size || !p.Take("):") || !p.Quoted())
            return false;
        if (static_cast<qsizetype>(p.TextSize()) * 2 > *size)
            return false;
        value.type = kRegSz;
        value.data = QByteArray(*size, '\0');
        char* out = value.data.data();
        p.ForEachUnit([&out](char16_t c) {
            *out++ = static_cast<char>(c & 0xFF);
            *out++ = static_cast<char>(c >> 8);
        });
    } else if (p.Take("hex(")) {
        const std::optional<uint32_t> type = p.Hex(1, 8);
        if (!type || !p.Take("):"))
            return false;
        value.type = *type;
        // "bb" and ",bb" for each byte: at most (left + 1) / 3 of them.
        const size_t most = std::min<size_t>((p.Left() + 1) / 3, kMaxRegistryValueBytes);
        // No bytes at all make a null array, as a value set without data holds.
        value.data = most == 0 ? QByteArray()
                               : QByteArray(static_cast<qsizetype>(most), Qt::Uninitialized);
        char* const first = most == 0 ? nullptr : value.data.data();
        char* out = first;
        while (!p.AtEnd()) {
            if (out != first && !p.Take(","))
                return false;
            const std::optional<uint32_t> byte = p.Hex(2, 2);
            if (!byte || out - first >= kMaxRegistryValueBytes)
                return false;
            *out++ = static_cast<char>(*byte);
        }
        value.data.truncate(out - first);
    } else {
        return false;
    }
    return p.AtEnd();
}

// The line without leading blanks and tabs and without trailing blanks, tabs and returns.
template <typename Char>
std::basic_string_view<Char> TrimLine(std::basic_string_view<Char> line)
{
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && (line[begin] == Char(' ') || line[begin] == Char('\t')))
        ++begin;
    while (end > begin && (line[end - 1] == Char(' ') || line[end - 1] == Char('\t') ||
                           line[end - 1] == Char('\r')))
        --end;
    return line.substr(begin, end - begin);
}

// Position of the first byte at or after from that is not ASCII, or bytes.size().
qsizetype NextNonAscii(QByteArrayView bytes, qsizetype from)
{
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = from;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0)
            break;
    }
    while (i < size && static_cast<uint8_t>(data[i]) < 0x80)
        ++i;
    return i;
}

// Number of lines from the line starting at from up to the next section line that may be value
// lines (they start with a quote, after blanks); an upper bound of the values that follow.
size_t ValueLinesAhead(QByteArrayView bytes, qsizetype from)
{
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    size_t count = 0;
    qsizetype pos = from;
    while (pos < size) {
        while (pos < size && (data[pos] == ' ' || data[pos] == '\t'))
            ++pos;
        if (pos >= size || data[pos] == '[')
            break;
        if (data[pos] == '"')
            ++count;
        const auto* found =
            static_cast<const char*>(std::memchr(data + pos, '\n', static_cast<size_t>(size - pos)));
        if (found == nullptr)
            break;
        pos = found - data + 1;
    }
    return count;
}

} // namespace

bool CRegistryStore::IsValidKeyPath(QStringView path)
{
    if (path.isEmpty())
        return false;
    qsizetype componentStart = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == QLatin1Char('\\')) {
            if (i == componentStart)
                return false;
            componentStart = i + 1;
        } else if (path[i].unicode() < 0x20 || path[i].unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

qsizetype CRegistryStore::KeyIndex(QStringView path) const
{
    const auto found = m_keyIndex.find(FoldedName(path));
    return found == m_keyIndex.end() ? -1 : found->second;
}

qsizetype CRegistryStore::AddKey(QStringView path)
{
    const auto index = static_cast<qsizetype>(m_keys.size());
    m_keys.push_back(RegistryKey{path.toString(), {}});
    m_valueIndex.emplace_back();
    m_keyIndex.emplace(FoldedName(path), index);
    return index;
}

void CRegistryStore::RebuildIndex()
{
    m_keyIndex.clear();
    m_valueIndex.assign(m_keys.size(), {});
    for (size_t k = 0; k < m_keys.size(); ++k) {
        m_keyIndex.emplace(FoldedName(m_keys[k].path), static_cast<qsizetype>(k));
        const std::vector<RegistryValue>& values = m_keys[k].values;
        for (size_t v = 0; v < values.size(); ++v)
            m_valueIndex[k].Add(FoldedHash(values[v].name));
    }
}

bool CRegistryStore::KeyExists(QStringView path) const
{
    if (!IsValidKeyPath(path))
        return false;
    const QString folded = FoldedName(path);
    if (m_keyIndex.contains(folded))
        return true;
    // The keys below path are exactly those starting with "path\"; in the ordered index they
    // start at the first entry not less than that prefix.
    const QString below = folded + QLatin1Char('\\');
    const auto next = m_keyIndex.lower_bound(below);
    return next != m_keyIndex.end() && next->first.startsWith(below);
}

bool CRegistryStore::CreateKey(QStringView path)
{
    if (!IsValidKeyPath(path))
        return false;
    if (KeyIndex(path) < 0)
        AddKey(path);
    return true;
}

void CRegistryStore::DeleteKey(QStringView path)
{
    const qsizetype before = static_cast<qsizetype>(m_keys.size());
    std::erase_if(m_keys, [&](const RegistryKey& key) {
        const QStringView listed = key.path;
        return SameName(listed, path) ||
               (listed.size() > path.size() && listed[path.size()] == QLatin1Char('\\') &&
                SameName(listed.left(path.size()), path));
    });
    if (static_cast<qsizetype>(m_keys.size()) != before)
        RebuildIndex();
}

void CRegistryStore::ReserveValues(qsizetype keyIndex, size_t more)
{
    std::vector<RegistryValue>& values = m_keys[static_cast<size_t>(keyIndex)].values;
    values.reserve(values.size() + more);
    m_valueIndex[static_cast<size_t>(keyIndex)].Reserve(values.size() + more);
}

qsizetype CRegistryStore::ValueIndex(qsizetype keyIndex, QStringView name, size_t hash) const
{
    const std::vector<RegistryValue>& values = m_keys[static_cast<size_t>(keyIndex)].values;
    return m_valueIndex[static_cast<size_t>(keyIndex)].Find(hash, [&](qsizetype position) {
        return SameName(values[static_cast<size_t>(position)].name, name);
    });
}

void CRegistryStore::SetValueAt(qsizetype keyIndex, RegistryValue&& value)
{
    std::vector<RegistryValue>& values = m_keys[static_cast<size_t>(keyIndex)].values;
    const size_t hash = FoldedHash(value.name);
    const qsizetype found = ValueIndex(keyIndex, value.name, hash);
    if (found < 0) {
        m_valueIndex[static_cast<size_t>(keyIndex)].Add(hash);
        values.push_back(std::move(value));
        return;
    }
    RegistryValue& old = values[static_cast<size_t>(found)];
    old.type = value.type;
    old.data = std::move(value.data);
}

bool CRegistryStore::SetValue(QStringView keyPath, QStringView name, uint32_t type,
                              const QByteArray& data)
{
    if (!KeyExists(keyPath) || data.size() > kMaxRegistryValueBytes)
        return false;
    qsizetype index = KeyIndex(keyPath);
    if (index < 0)
        index = AddKey(keyPath);
    RegistryValue value{name.toString(), type, data};
    SetValueAt(index, std::move(value));
    return true;
}

const RegistryValue* CRegistryStore::FindValue(QStringView keyPath, QStringView name) const
{
    const qsizetype key = KeyIndex(keyPath);
    if (key < 0)
        return nullptr;
    const qsizetype found = ValueIndex(key, name, FoldedHash(name));
    if (found < 0)
        return nullptr;
    return &m_keys[static_cast<size_t>(key)].values[static_cast<size_t>(found)];
}

QByteArray CRegistryStore::ToText() const
{
    QByteArray out;
    out.append("; Lensora Pro settings: the keys and values kept under HKEY_CURRENT_USER.\n");
    out.append("; Values: \"name\"=dword:XXXXXXXX | \"name\"=sz(bytes):\"text\" | "
               "\"name\"=hex(type):bytes\n");
    for (const RegistryKey& key : m_keys) {
        out.append('\n');
        out.append('[').append((kRootPrefix + key.path).toUtf8()).append("]\n");
        for (const RegistryValue& value : key.values) {
            AppendQuoted(out, value.name);
            out.append('=');
            std::optional<QString> text;
            if (value.type == kRegDword && value.data.size() == 4) {
                uint32_t number = 0;
                for (int i = 3; i >= 0; --i)
                    number = number << 8 | static_cast<uint8_t>(value.data[i]);
                out.append("dword:");
                AppendHex(out, number, 8);
            } else if (value.type == kRegSz && (text = SzText(value.data))) {
                out.append("sz(").append(QByteArray::number(value.data.size())).append("):");
                AppendQuoted(out, *text);
            } else {
                out.append("hex(");
                AppendHex(out, value.type, 1);
                out.append("):");
                for (qsizetype i = 0; i < value.data.size(); ++i) {
                    if (i > 0)
                        out.append(',');
                    AppendHex(out, static_cast<uint8_t>(value.data[i]), 2);
                }
            }
            out.append('\n');
        }
    }
    return out;
}

std::optional<CRegistryStore> CRegistryStore::FromText(QByteArrayView bytes)
{
    // Lines of ASCII bytes (most, usually all) are read as they stand; a line holding any other
    // byte is decoded from UTF-8 on its own into one buffer (a line feed never lies inside a
    // UTF-8 sequence), so that the file is never held twice. A byte order mark is dropped at
    // the start of the file only.
    QStringDecoder firstLine(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QStringDecoder laterLines(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                          QStringConverter::Flag::ConvertInitialBom);
    std::vector<QChar> buffer;
    std::vector<char16_t> units;
    RegistryValue value;

    CRegistryStore store;
    qsizetype currentKey = -1; // none before the first section
    qsizetype pos = 0;         // start of the line after the one being read
    // False when the line is malformed.
    const auto readLine = [&]<typename Char>(std::basic_string_view<Char> line) {
        if (line.empty() || line.front() == Char(';'))
            return true;
        if (line.front() == Char('[')) {
            QString ascii;
            QStringView section;
            if constexpr (std::is_same_v<Char, char>) {
                ascii = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
                section = ascii;
            } else {
                section = QStringView(line.data(), static_cast<qsizetype>(line.size()));
            }
            if (section.back() != QLatin1Char(']') || section.size() < 2)
                return false;
            const QStringView inner = section.mid(1, section.size() - 2);
            if (!inner.startsWith(kRootPrefix, Qt::CaseInsensitive))
                return false;
            const QStringView path = inner.mid(kRootPrefix.size());
            if (!IsValidKeyPath(path))
                return false;
            currentKey = store.KeyIndex(path);
            if (currentKey < 0)
                currentKey = store.AddKey(path);
            store.ReserveValues(currentKey, ValueLinesAhead(bytes, pos));
            return true;
        }
        if (!ParseValueLine(line, units, value) || currentKey < 0)
            return false;
        // A name given twice keeps its first place and its last data.
        store.SetValueAt(currentKey, std::move(value));
        return true;
    };

    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype nonAscii = NextNonAscii(bytes, 0);
    while (pos < size) {
        const auto* found = static_cast<const char*>(
            std::memchr(data + pos, '\n', static_cast<size_t>(size - pos)));
        const qsizetype lf = found != nullptr ? found - data : size;
        const qsizetype start = pos;
        pos = lf + 1;
        if (nonAscii >= lf) {
            const std::string_view line(data + start, static_cast<size_t>(lf - start));
            if (!readLine(TrimLine(line)))
                return std::nullopt;
            continue;
        }
        const QByteArrayView lineBytes = bytes.sliced(start, lf - start);
        QStringDecoder& decoder = start == 0 ? firstLine : laterLines;
        buffer.resize(static_cast<size_t>(decoder.requiredSpace(lineBytes.size())));
        QChar* const end = decoder.appendToBuffer(buffer.data(), lineBytes);
        if (decoder.hasError())
            return std::nullopt;
        const std::u16string_view line(reinterpret_cast<const char16_t*>(buffer.data()),
                                       static_cast<size_t>(end - buffer.data()));
        if (!readLine(TrimLine(line)))
            return std::nullopt;
        nonAscii = NextNonAscii(bytes, std::min(pos, size));
    }
    return store;
}
