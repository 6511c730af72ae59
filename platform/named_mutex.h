// A named lock that marks a running copy of the program (single instance).
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Takes the lock "<folder>/<name>.lock" when constructed and releases it when destroyed.
// The lock belongs to this process for as long as the object lives; a lock left behind by a
// process that ended without releasing it (killed, crashed) is taken over.
class CNamedMutex {
public:
    // folder empty: the per-user runtime folder.
    explicit CNamedMutex(const QString& name, const QString& folder = QString());
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // True when another running process holds the lock; this object then holds nothing.
    bool AlreadyExists() const { return m_alreadyExists; }
    // True when this object holds the lock. Both are false when the lock file could not be
    // made at all (for example an unwritable folder): the program then runs unguarded.
    bool IsHeld() const;
    QString FilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_alreadyExists = false;
};
