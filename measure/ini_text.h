// A small line-based INI text file, read whole and written back whole.
//
// Text rules: a line holding "//" anywhere is a comment (never a header or a key line). A
// section header is a line which, without blanks (space, tab) at both ends, is "[" name "]";
// names compare without regard to ASCII letter case. A key line is a line whose text before its
// first "=", without blanks at its start, equals the key exactly; its value is everything after
// that "=". The lines after a header up to the next header belong to its section. Lines end with
// LF or CR LF when read and with CR LF when written.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

class CIniText {
public:
    // Largest file Load accepts; a larger one is left alone like an unreadable one.
    static constexpr qsizetype kMaxFileSize = 128 * 1024 * 1024;

    CIniText() = default;
    CIniText(const CIniText&) = delete;
    CIniText& operator=(const CIniText&) = delete;
    // Writes the lines back when the file was loaded and edited (see WriteBack).
    virtual ~CIniText();

    // Reads the file at path; 1 on success, 0 when it cannot be read (missing, a folder,
    // unreadable, larger than kMaxFileSize). Remembers path for the write-back either way.
    int Load(const QString& path);
    // Same on bytes already read (as if loaded from path); for tests and fuzzing. With an empty
    // path nothing is ever written.
    void LoadBytes(const QString& path, const QByteArray& bytes);

    // Position of the key line inside the first section of that name: 1 for the line just
    // after the header. -2 when another header comes before such a key line; -1 when the section
    // is absent, the file ends first or nothing is loaded. Comment lines are skipped.
    int FindKey(const QString& section, const QString& key) const;
    // Stores the key line's value in value and returns 1; returns 0 and leaves value untouched
    // when nothing is loaded or FindKey gives no key line.
    int GetValue(const QString& section, const QString& key, QString& value) const;
    // Sets key = value in the first section of that name: replaces the key line, or inserts it
    // just before the next header, or appends it; appends header and key line when the section
    // is absent. Returns 1, or 0 when nothing is loaded or the entry could not be read back
    // (a line end anywhere, "//" anywhere, "=" in the key, blanks at the key's start).
    int SetValue(const QString& section, const QString& key, const QString& value);

    // Names of the sections, each once, in the order of their first header.
    std::vector<QByteArray> SectionNames() const;
    // The lines as they would be written, each ended by CR LF.
    QByteArray Serialized() const;
    // When loaded and edited by SetValue, replaces the file by the lines (temporary file, then
    // rename) unless its bytes would not change; a file only read is never rewritten. A file
    // that is read-only (or has become a folder) is left alone. Returns true when the file on
    // disk holds the lines (or nothing had to be written); otherwise reason, when given, receives
    // the system's reason.
    bool WriteBack(QString* reason = nullptr);

    // False for a folder and for a file that is read-only (no write permission bit at all, or
    // not writable by this user); true for a writable file or one that does not exist.
    static bool MayReplace(const QString& path);

    bool IsLoaded() const { return m_loaded == 1; }
    const QString& FileName() const { return m_fileName; }

private:
    struct Line {
        qsizetype begin;   // first byte
        qsizetype end;     // end of the text (before CR LF or LF)
        qsizetype next;    // first byte of the following line
    };
    // The line starting at pos; false at the end of the text.
    bool LineAt(qsizetype pos, Line& line) const;
    QByteArray LineText(const Line& line) const;
    void IndexSections();
    // Byte offset of the first header of section, or -1.
    qsizetype FindSection(const QByteArray& section) const;
    // The key line of the section that FindKey finds, with its position (or -1/-2).
    int FindKeyLine(const QByteArray& section, const QByteArray& key, Line& found) const;

    QByteArray m_text;          // the file's lines as read and edited
    QByteArray m_read;          // the bytes as read, to skip writes that change nothing
    int m_loaded = 0;
    bool m_edited = false;      // SetValue changed m_text since it was read or written
    QString m_fileName;
    // Folded section name -> offset of its first header.
    std::unordered_map<std::string, qsizetype> m_sections;
    std::vector<QByteArray> m_sectionOrder;
};
