#include "settings/registry_store.h"
#include "settings/hex_digit.h"

#include <QStringDecoder>

#include <cstdio>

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
    for (qsizetype i = 0; i < name.size(); ++i) {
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

class LineParser {
public:
    explicit LineParser(QStringView line) : m_line(line) {}

    bool AtEnd() const { return m_pos >= m_line.size(); }
    bool Take(std::u16string_view literal)
    {
        if (m_line.size() - m_pos < static_cast<qsizetype>(literal.size()))
            return false;
        for (size_t i = 0; i < literal.size(); ++i) {
            if (m_line[m_pos + static_cast<qsizetype>(i)].unicode() != literal[i])
                return false;
        }
        m_pos += static_cast<qsizetype>(literal.size());
        return true;
    }
    std::optional<QString> Quoted()
    {
        if (!Take(u"\""))
            return std::nullopt;
        // Most texts hold no escape: one copy up to the closing quote.
        qsizetype end = m_pos;
        while (end < m_line.size() && m_line[end] != QLatin1Char('"') &&
               m_line[end] != QLatin1Char('\\'))
            ++end;
        if (end < m_line.size() && m_line[end] == QLatin1Char('"')) {
            QString text = m_line.mid(m_pos, end - m_pos).toString();
            m_pos = end + 1;
            return text;
        }
        QString text;
        while (m_pos < m_line.size()) {
            const QChar c = m_line[m_pos++];
            if (c == QLatin1Char('"'))
                return text;
            if (c != QLatin1Char('\\')) {
                text.append(c);
                continue;
            }
            if (m_pos >= m_line.size())
                return std::nullopt;
            const QChar escaped = m_line[m_pos++];
            if (escaped == QLatin1Char('\\') || escaped == QLatin1Char('"')) {
                text.append(escaped);
            } else if (escaped == QLatin1Char('u')) {
                const std::optional<uint32_t> unit = Hex(4, 4);
                if (!unit)
                    return std::nullopt;
                text.append(QChar(static_cast<char16_t>(*unit)));
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    // minDigits to maxDigits hexadecimal digits.
    std::optional<uint32_t> Hex(int minDigits, int maxDigits)
    {
        uint32_t value = 0;
        int digits = 0;
        while (digits < maxDigits && m_pos < m_line.size()) {
            const int d = HexDigitValue(m_line[m_pos]);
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
        while (m_pos < m_line.size() && m_line[m_pos].unicode() >= u'0' &&
               m_line[m_pos].unicode() <= u'9') {
            value = value * 10 + (m_line[m_pos].unicode() - u'0');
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
    QStringView m_line;
    qsizetype m_pos = 0;
};

std::optional<RegistryValue> ParseValueLine(QStringView line)
{
    LineParser p(line);
    RegistryValue value;
    std::optional<QString> name = p.Quoted();
    if (!name || !p.Take(u"="))
        return std::nullopt;
    value.name = std::move(*name);
    if (p.Take(u"dword:")) {
        const std::optional<uint32_t> number = p.Hex(8, 8);
        if (!number)
            return std::nullopt;
        value.type = kRegDword;
        const char bytes[4] = {static_cast<char>(*number & 0xFF),
                               static_cast<char>((*number >> 8) & 0xFF),
                               static_cast<char>((*number >> 16) & 0xFF),
                               static_cast<char>(*number >> 24)};
        value.data = QByteArray(bytes, 4);
    } else if (p.Take(u"sz(")) {
        const std::optional<qsizetype> size = p.Decimal(kMaxRegistryValueBytes);
        if (!size || !p.Take(u"):"))
            return std::nullopt;
        const std::optional<QString> text = p.Quoted();
        if (!text || text->size() * 2 > *size)
            return std::nullopt;
        value.type = kRegSz;
        value.data.reserve(*size);
        for (QChar c : *text) {
            value.data.append(static_cast<char>(c.unicode() & 0xFF));
            value.data.append(static_cast<char>(c.unicode() >> 8));
        }
        value.data.append(*size - value.data.size(), '\0');
    } else if (p.Take(u"hex(")) {
        const std::optional<uint32_t> type = p.Hex(1, 8);
        if (!type || !p.Take(u"):"))
            return std::nullopt;
        value.type = *type;
        while (!p.AtEnd()) {
            if (!value.data.isEmpty() && !p.Take(u","))
                return std::nullopt;
            const std::optional<uint32_t> byte = p.Hex(2, 2);
            if (!byte || value.data.size() >= kMaxRegistryValueBytes)
                return std::nullopt;
            value.data.append(static_cast<char>(*byte));
        }
    } else {
        return std::nullopt;
    }
    if (!p.AtEnd())
        return std::nullopt;
    return value;
}

QStringView TrimLine(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && (line[begin] == QLatin1Char(' ') || line[begin] == QLatin1Char('\t')))
        ++begin;
    while (end > begin && (line[end - 1] == QLatin1Char(' ') || line[end - 1] == QLatin1Char('\t') ||
                           line[end - 1] == QLatin1Char('\r')))
        --end;
    return line.mid(begin, end - begin);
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

qsizetype CRegistryStore::ValueIndex(qsizetype keyIndex, QStringView name, size_t hash) const
{
    const std::vector<RegistryValue>& values = m_keys[static_cast<size_t>(keyIndex)].values;
    return m_valueIndex[static_cast<size_t>(keyIndex)].Find(hash, [&](qsizetype position) {
        return SameName(values[static_cast<size_t>(position)].name, name);
    });
}

void CRegistryStore::SetValueAt(qsizetype keyIndex, RegistryValue value)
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
    SetValueAt(index, RegistryValue{name.toString(), type, data});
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
    // Lines are decoded one at a time into one buffer (a line feed never lies inside a UTF-8
    // sequence), so that the file is never held twice. A byte order mark is dropped at the
    // start of the file only.
    QStringDecoder firstLine(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QStringDecoder laterLines(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                          QStringConverter::Flag::ConvertInitialBom);
    std::vector<QChar> buffer;

    CRegistryStore store;
    qsizetype currentKey = -1; // none before the first section
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', pos);
        if (lf < 0)
            lf = bytes.size();
        const QByteArrayView lineBytes = bytes.sliced(pos, lf - pos);
        QStringDecoder& decoder = pos == 0 ? firstLine : laterLines;
        pos = lf + 1;
        buffer.resize(static_cast<size_t>(decoder.requiredSpace(lineBytes.size())));
        QChar* const end = decoder.appendToBuffer(buffer.data(), lineBytes);
        if (decoder.hasError())
            return std::nullopt;
        const QStringView line = TrimLine(QStringView(buffer.data(), end));
        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            if (line.back() != QLatin1Char(']') || line.size() < 2)
                return std::nullopt;
            const QStringView inner = line.mid(1, line.size() - 2);
            if (!inner.startsWith(kRootPrefix, Qt::CaseInsensitive))
                return std::nullopt;
            const QStringView path = inner.mid(kRootPrefix.size());
            if (!IsValidKeyPath(path))
                return std::nullopt;
            currentKey = store.KeyIndex(path);
            if (currentKey < 0)
                currentKey = store.AddKey(path);
            continue;
        }
        std::optional<RegistryValue> value = ParseValueLine(line);
        if (!value || currentKey < 0)
            return std::nullopt;
        // A name given twice keeps its first place and its last data.
        store.SetValueAt(currentKey, std::move(*value));
    }
    return store;
}
