#include "platform/named_mutex.h"

#include "platform/paths.h"

#include <QLockFile>

CNamedMutex::CNamedMutex(const QString& name, const QString& folder)
{
    m_path = (folder.isEmpty() ? RuntimeDir() : folder) + QLatin1Char('/') + name
             + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    // Never stale by age: a lock is stale only when the process that wrote it is gone.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        m_alreadyExists = m_lock->error() == QLockFile::LockFailedError;
}

CNamedMutex::~CNamedMutex() = default;

bool CNamedMutex::IsHeld() const
{
    return m_lock->isLocked();
}
