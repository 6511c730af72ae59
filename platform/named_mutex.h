// A named lock that marks a running copy of the program (single instance).
#pragma once

#include <QString>

// Takes the lock "<folder>/<name>.lock" when constructed and releases it when destroyed.
//
// The lock is an advisory lock (flock) on the file, which the system releases when the holding
// process ends in any way (killed, crashed, power cut): a lock file left behind is taken over
// whatever it holds (nothing, garbage, another host's name, a process id that is gone or was
// reused). Of two processes starting together exactly one gets the lock. The holder writes
// "<pid>\n<program name>\n<host name>\n" into the file for people looking at it; nothing reads
// that to decide. A lock file that is not a regular file of this process's user is never locked
// (another user could hold it to block every start): it is removed when the folder allows, and
// otherwise the program runs unguarded.
class CNamedMutex {
public:
    // folder empty: the private runtime folder (RuntimeDir); none there: held by nobody.
    explicit CNamedMutex(const QString& name, const QString& folder = QString());
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // True when another running process holds the lock; this object then holds nothing.
    bool AlreadyExists() const { return m_alreadyExists; }
    // True when this object holds the lock. Both are false when the lock file could not be
    // opened at all (an unwritable folder, a folder or link in its place): the program then
    // runs unguarded rather than not at all.
    bool IsHeld() const { return m_fd >= 0; }
    QString FilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_alreadyExists = false;
};
