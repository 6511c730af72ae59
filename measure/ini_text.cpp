/*
 * Holds the whole file as bytes, with an index from case-folded section names to the offset of
 * each name's first header. Load or LoadBytes fills both. Lookups walk lines from a header with
 * LineAt. SetValue edits the bytes in place and rebuilds the index. WriteBack, also run by the
 * destructor, writes the lines with CR LF endings and replaces the file atomically only when
 * edited and the bytes differ. Sections, keys and values are Latin-1; a character above 0xFF makes
 * a lookup or an edit fail.
 */
#include "measure/ini_text.h"

#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kLineEnd[] = "\r\n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsComment(QByteArrayView text)
{
    // A key line such as "url=a//b" is thus a comment, which is why SetValue refuses values
    // holding "//".
    return text.contains("//");
}

QByteArrayView TrimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

// The section name of a header line; false when the line is no header.
bool HeaderName(QByteArrayView text, QByteArrayView& name)
{
    if (IsComment(text))
        return false;
    const QByteArrayView trimmed = TrimBlanks(text);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    // "  [12] " gives "12"; "[]" passes the size test and gives an empty name.
    name = trimmed.sliced(1, trimmed.size() - 2);
    return true;
}

std::string Folded(QByteArrayView name)
{
    // Only ASCII A to Z are lowered; Latin-1 letters above 0x7F must match exactly.
    std::string folded(name.data(), static_cast<size_t>(name.size()));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The value of a key line of key; false when the line is no key line of key.
bool KeyLineValue(QByteArrayView text, QByteArrayView key, QByteArrayView& value)
{
    if (IsComment(text))
        return false;
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return false;
    QByteArrayView name = text.first(equals);
    // Blanks are stripped only before the key, and the value is not trimmed: "12 =3" is no line of
    // key "12", and " 12= 3.0" gives " 3.0".
    while (!name.isEmpty() && IsBlank(name.front()))
        name = name.sliced(1);
    if (name != key)
        return false;
    value = text.sliced(equals + 1);
    return true;
}

// The Latin-1 bytes of text (one byte per character); false when a character does not fit.
bool ToBytes(const QString& text, QByteArray& bytes)
{
    for (QChar c : text) {
        // toLatin1 would turn such characters into '?', so they could match another section or
        // key.
        if (c.unicode() > 0xFF)
            return false;
    }
    bytes = text.toLatin1();
    return true;
}

bool HasLineBreak(QByteArrayView text)
{
    return text.contains('\n') || text.contains('\r');
}

} // namespace

CIniText::~CIniText()
{
    // Edits never written back explicitly are written here; a failure reason is lost.
    WriteBack();
}

int CIniText::Load(const QString& path)
{
    // The state is reset first, so a failed load leaves an unloaded object that still remembers
    // path.
    m_loaded = 0;
    m_edited = false;
    m_fileName = path;
    m_text.clear();
    m_read.clear();
    m_sections.clear();
    m_sectionOrder.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    if (file.size() > kMaxFileSize)
        return 0;
    // Reading one byte past the limit catches a file that grew after the size test.
    QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxFileSize)
        return 0;
    LoadBytes(path, bytes);
    return 1;
}

void CIniText::LoadBytes(const QString& path, const QByteArray& bytes)
{
    m_fileName = path;
    m_text = bytes;
    m_read = bytes;
    m_loaded = 1;
    m_edited = false;
    IndexSections();
}

bool CIniText::LineAt(qsizetype pos, Line& line) const
{
    // A text ending in LF yields no empty last line.
    if (pos >= m_text.size())
        return false;
    const char* data = m_text.constData();
    const void* found = std::memchr(data + pos, '\n', static_cast<size_t>(m_text.size() - pos));
    line.begin = pos;
    if (!found) {
        line.end = m_text.size();
        line.next = m_text.size();
        return true;
    }
    const qsizetype newline = static_cast<const char*>(found) - data;
    // Only a CR right before the LF is dropped: for "ab\r\n" at 0, newline is 3, end 2, next 4; a
    // lone CR elsewhere stays in the text.
    line.end = newline > pos && data[newline - 1] == '\r' ? newline - 1 : newline;
    line.next = newline + 1;
    return true;
}

QByteArray CIniText::LineText(const Line& line) const
{
    return m_text.sliced(line.begin, line.end - line.begin);
}

void CIniText::IndexSections()
{
    m_sections.clear();
    m_sectionOrder.clear();
    Line line;
    for (qsizetype pos = 0; LineAt(pos, line); pos = line.next) {
        QByteArrayView name;
        const QByteArrayView text(m_text.constData() + line.begin, line.end - line.begin);
        // Cheap test first: headers start with '[' after blanks.
        qsizetype first = 0;
        while (first < text.size() && IsBlank(text[first]))
            ++first;
        if (first >= text.size() || text[first] != '[' || !HeaderName(text, name))
            continue;
        // Only the first header of a name is kept: "[A]" then "[a]" give one entry, with the
        // offset and spelling of "[A]".
        if (m_sections.emplace(Folded(name), line.begin).second)
            m_sectionOrder.push_back(name.toByteArray());
    }
}

qsizetype CIniText::FindSection(const QByteArray& section) const
{
    const auto found = m_sections.find(Folded(section));
    return found == m_sections.end() ? -1 : found->second;
}

int CIniText::FindKeyLine(const QByteArray& section, const QByteArray& key, Line& found) const
{
    if (m_loaded != 1)
        return -1;
    const qsizetype header = FindSection(section);
    Line line;
    if (header < 0 || !LineAt(header, line))
        return -1;
    int index = 0;
    // Comment lines are counted, though never matched: header, comment, key line gives 2.
    for (qsizetype pos = line.next; LineAt(pos, line); pos = line.next) {
        ++index;
        const QByteArrayView text(m_text.constData() + line.begin, line.end - line.begin);
        if (IsComment(text))
            continue;
        QByteArrayView name;
        if (HeaderName(text, name))
            return -2;
        QByteArrayView value;
        if (KeyLineValue(text, key, value)) {
            found = line;
            return index;
        }
    }
    return -1;
}

int CIniText::FindKey(const QString& section, const QString& key) const
{
    QByteArray sectionBytes, keyBytes;
    if (!ToBytes(section, sectionBytes) || !ToBytes(key, keyBytes))
        return -1;
    Line line;
    return FindKeyLine(sectionBytes, keyBytes, line);
}

int CIniText::GetValue(const QString& section, const QString& key, QString& value) const
{
    QByteArray sectionBytes, keyBytes;
    if (!ToBytes(section, sectionBytes) || !ToBytes(key, keyBytes))
        return 0;
    Line line;
    // Zero or less covers both the absent section (-1) and the key not found before the next
    // header (-2).
    if (FindKeyLine(sectionBytes, keyBytes, line) <= 0)
        return 0;
    QByteArrayView found;
    // This cannot fail, since FindKeyLine matched the same line with the same key.
    KeyLineValue(QByteArrayView(m_text.constData() + line.begin, line.end - line.begin),
                 keyBytes, found);
    value = QString::fromLatin1(found.data(), found.size());
    return 1;
}

int CIniText::SetValue(const QString& section, const QString& key, const QString& value)
{
    if (m_loaded != 1)
        return 0;
    QByteArray sectionBytes, keyBytes, valueBytes;
    if (!ToBytes(section, sectionBytes) || !ToBytes(key, keyBytes) || !ToBytes(value, valueBytes))
        return 0;
    // Entries that would not read back as written are refused rather than stored.
    const QByteArray header = '[' + sectionBytes + ']';
    const QByteArray keyLine = keyBytes + '=' + valueBytes;
    // A key starting with a blank would read back without it, since KeyLineValue strips leading
    // blanks.
    if (HasLineBreak(header) || HasLineBreak(keyLine) || IsComment(header) ||
        IsComment(keyLine) || keyBytes.contains('=') ||
        (!keyBytes.isEmpty() && IsBlank(keyBytes.front())))
        return 0;

    auto appendLine = [this](const QByteArray& text) {
        // Without a final LF the new line would join the file's last line.
        if (!m_text.isEmpty() && !m_text.endsWith('\n'))
            m_text += kLineEnd;
        m_text += text;
        m_text += kLineEnd;
    };

    const qsizetype headerPos = FindSection(sectionBytes);
    Line line;
    if (headerPos < 0 || !LineAt(headerPos, line)) {
        appendLine(header);
        appendLine(keyLine);
        // Every edit moves later headers, so the index is rebuilt after each one.
        IndexSections();
        m_edited = true;
        return 1;
    }
    for (qsizetype pos = line.next; LineAt(pos, line); pos = line.next) {
        const QByteArrayView text(m_text.constData() + line.begin, line.end - line.begin);
        if (IsComment(text))
            continue;
        QByteArrayView name;
        if (HeaderName(text, name)) {
            // Comment lines are skipped, so the key lands just before the next header, after any
            // trailing comments of its section.
            m_text.insert(line.begin, keyLine + kLineEnd);
            IndexSections();
            m_edited = true;
            return 1;
        }
        QByteArrayView found;
        if (KeyLineValue(text, keyBytes, found)) {
            // Only the text part is replaced; the line's own ending stays.
            m_text.replace(line.begin, line.end - line.begin, keyLine);
            IndexSections();
            m_edited = true;
            return 1;
        }
    }
    // The section runs to the end of the text.
    appendLine(keyLine);
    IndexSections();
    m_edited = true;
    return 1;
}

std::vector<QByteArray> CIniText::SectionNames() const
{
    return m_sectionOrder;
}

QByteArray CIniText::Serialized() const
{
    QByteArray bytes;
    // The extra room allows one added CR per eight bytes, plus a final CR LF; append grows further
    // if needed.
    bytes.reserve(m_text.size() + m_text.size() / 8 + 2);
    Line line;
    // Every line, the last included, gets CR LF, so an LF-only file or one without a final line
    // end is rewritten in full.
    for (qsizetype pos = 0; LineAt(pos, line); pos = line.next) {
        bytes.append(m_text.constData() + line.begin, line.end - line.begin);
        bytes.append(kLineEnd);
    }
    return bytes;
}

bool CIniText::WriteBack(QString* reason)
{
    if (m_loaded != 1) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(EBADF));
        return false;
    }
    if (!m_edited)
        return true;
    const QByteArray bytes = Serialized();
    // Setting a value the file already holds, in a file already using CR LF, writes nothing.
    if (bytes == m_read) {
        m_edited = false;
        return true;
    }
    if (!MayReplace(m_fileName)) {
        if (reason)
            *reason = QString::fromLocal8Bit(
                std::strerror(QFileInfo(m_fileName).isDir() ? EISDIR : EACCES));
        return false;
    }
    if (!WriteFileAtomically(m_fileName, bytes, reason))
        return false;
    // The new bytes become the reference, so the destructor's WriteBack skips an identical write.
    m_read = bytes;
    m_edited = false;
    return true;
}

bool CIniText::MayReplace(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    if (!info.exists())
        return true;
    // The mode bits, not access(): the super-user may write anything, but a file without any
    // write permission is meant to stay as it is.
    constexpr QFile::Permissions kAnyWrite =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Both tests are needed: writable by this user, and at least one write bit set.
    return info.isWritable() && (info.permissions() & kAnyWrite);
}
