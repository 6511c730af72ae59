/*
 * Reads and rewrites INI text without keeping a model of it. Every public call splits the text
 * into line spans, classifies each with ParseLine and finds the first section of a name with
 * FindSection. SetProfileValue builds its result from slices of the original text, so lines it
 * does not change keep their bytes and line endings. It does not call IsWritableProfileEntry;
 * checking names and values, and choosing a newline with ProfileNewline, is left to the caller.
 */
#include "settings/profile_text.h"

#include <vector>

namespace {

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

struct Line {
    qsizetype begin = 0; // offset of the first character
    qsizetype end = 0;   // offset after the last character, before CR LF or LF
    qsizetype next = 0;  // offset of the following line
};

std::vector<Line> SplitLines(QStringView text)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype lf = text.indexOf(QLatin1Char('\n'), pos);
        Line line;
        line.begin = pos;
        // A last line without an LF ends at the text's end and sets next to text.size(), which
        // ends the loop. Text ending in LF therefore has no empty trailing line, and empty text
        // has no lines at all.
        line.next = lf < 0 ? text.size() : lf + 1;
        line.end = lf < 0 ? text.size() : lf;
        // Only a CR directly before the LF, or at the very end of the text, is dropped; any other
        // CR stays in the line.
        if (line.end > line.begin && text[line.end - 1] == QLatin1Char('\r'))
            --line.end;
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QStringView name;  // section or key name, trimmed
    QStringView value; // entry value, trimmed
};

ParsedLine ParseLine(QStringView line)
{
    ParsedLine parsed;
    const QStringView trimmed = TrimProfileBlanks(line);
    // Blank lines and ';' lines are Other, which every lookup passes over.
    if (trimmed.isEmpty() || trimmed.front() == QLatin1Char(';'))
        return parsed;
    if (trimmed.front() == QLatin1Char('[')) {
        QStringView inner = trimmed.mid(1);
        const qsizetype close = inner.indexOf(QLatin1Char(']'));
        // Without a ']' the rest of the line is the name, so "[ab" names section ab; anything
        // after the first ']' is ignored.
        if (close >= 0)
            inner = inner.left(close);
        parsed.kind = LineKind::Section;
        parsed.name = TrimProfileBlanks(inner);
        return parsed;
    }
    // Only the first '=' splits: "a = b=c" gives key a and value "b=c". A non-blank line without
    // any '=' is Other.
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq < 0)
        return parsed;
    parsed.kind = LineKind::Entry;
    parsed.name = TrimProfileBlanks(trimmed.left(eq));
    parsed.value = TrimProfileBlanks(trimmed.mid(eq + 1));
    return parsed;
}

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringView Unquoted(QStringView value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Quotes are removed only when both ends hold the same kind: 'x' gives x, while "x' is
        // kept whole. A single quote character on its own also stays.
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Where a section's lines lie: header line index, and one past its last line.
struct SectionSpan {
    size_t header = 0;
    size_t end = 0;
};

std::optional<SectionSpan> FindSection(QStringView text, const std::vector<Line>& lines,
                                       QStringView section)
{
    // Trimmed the same way as the header names that ParseLine yields, so " Main " matches
    // "[main]".
    const QStringView wanted = TrimProfileBlanks(section);
    for (size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed =
            ParseLine(text.mid(lines[i].begin, lines[i].end - lines[i].begin));
        if (parsed.kind != LineKind::Section || !SameName(parsed.name, wanted))
            continue;
        SectionSpan span{i, lines.size()};
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const ParsedLine next =
                ParseLine(text.mid(lines[j].begin, lines[j].end - lines[j].begin));
            if (next.kind == LineKind::Section) {
                // Any header ends the span, even a repeat of the same name, so a later duplicate
                // section is never read or written.
                span.end = j;
                break;
            }
        }
        return span;
    }
    return std::nullopt;
}

} // namespace

QStringView TrimProfileBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> FindProfileValue(QStringView text, QStringView section, QStringView key)
{
    const std::vector<Line> lines = SplitLines(text);
    const std::optional<SectionSpan> span = FindSection(text, lines, section);
    if (!span)
        return std::nullopt;
    const QStringView wanted = TrimProfileBlanks(key);
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const ParsedLine parsed =
            ParseLine(text.mid(lines[i].begin, lines[i].end - lines[i].begin));
        if (parsed.kind == LineKind::Entry && SameName(parsed.name, wanted))
            return Unquoted(parsed.value).toString();
    }
    return std::nullopt;
}

QString ProfileNewline(QStringView text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    // Text with no LF (empty, or a single line) gets CR LF; an LF at offset 0 has no CR before it
    // and gives LF.
    if (lf < 0 || (lf > 0 && text[lf - 1] == QLatin1Char('\r')))
        return QStringLiteral("\r\n");
    return QStringLiteral("\n");
}

bool IsWritableProfileEntry(QStringView section, QStringView key, QStringView value)
{
    auto hasBreak = [](QStringView s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    const QStringView trimmedSection = TrimProfileBlanks(section);
    const QStringView trimmedKey = TrimProfileBlanks(key);
    if (trimmedSection.isEmpty() || trimmedKey.isEmpty())
        return false;
    if (hasBreak(section) || hasBreak(key) || hasBreak(value))
        return false;
    if (section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')))
        return false;
    // A key that would read as a comment or a section header could never be found again.
    return trimmedKey.front() != QLatin1Char(';') && trimmedKey.front() != QLatin1Char('[');
}

QString SetProfileValue(QStringView text, QStringView section, QStringView key,
                        QStringView value, QStringView newline)
{
    const std::vector<Line> lines = SplitLines(text);
    const std::optional<SectionSpan> span = FindSection(text, lines, section);
    const QStringView trimmedKey = TrimProfileBlanks(key);
    QString result;
    result.reserve(text.size() + key.size() + value.size() + section.size() + 8);

    if (!span) {
        result.append(text);
        // A line break is added only when the text's last line lacks one, so the new header never
        // joins an existing line.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            result.append(newline);
        result.append(QLatin1Char('[')).append(TrimProfileBlanks(section)).append(QLatin1Char(']'));
        result.append(newline);
        // The value is written exactly as given: it is neither trimmed nor quoted.
        result.append(trimmedKey).append(QLatin1Char('=')).append(value).append(newline);
        return result;
    }

    // Replace the first matching key in place, keeping its line ending.
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const Line& line = lines[i];
        const ParsedLine parsed = ParseLine(text.mid(line.begin, line.end - line.begin));
        if (parsed.kind != LineKind::Entry || !SameName(parsed.name, trimmedKey))
            continue;
        result.append(text.left(line.begin));
        // The name keeps the spelling found in the file. The line's indentation, the blanks around
        // '=' and any trailing blanks are dropped, while the CR LF or LF after line.end is kept.
        result.append(parsed.name).append(QLatin1Char('=')).append(value);
        result.append(text.mid(line.end));
        return result;
    }

    // Add the key after the section's last non-blank line.
    size_t last = span->header;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const Line& line = lines[i];
        if (!TrimProfileBlanks(text.mid(line.begin, line.end - line.begin)).isEmpty())
            last = i;
    }
    const Line& after = lines[last];
    result.append(text.left(after.next));
    if (after.next == 0 || text[after.next - 1] != QLatin1Char('\n'))
        result.append(newline); // the file's last line had no line break
    result.append(trimmedKey).append(QLatin1Char('=')).append(value).append(newline);
    result.append(text.mid(after.next));
    return result;
}
