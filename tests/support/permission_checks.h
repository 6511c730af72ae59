// Tests that need a read-only folder to refuse writes: root ignores permission bits unless its
// overriding capabilities are dropped.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, this thread's file permission checks apply even to root: the effective
// capabilities that override them are dropped, and given back at the end. Does nothing for
// other users, whose permission checks apply anyway.
class PermissionChecksOn {
public:
    PermissionChecksOn()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct data[2] = {m_saved[0], m_saved[1]};
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH)
                               | (1u << CAP_FOWNER));
        m_dropped = syscall(SYS_capset, &m_header, data) == 0;
    }
    ~PermissionChecksOn()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionChecksOn(const PermissionChecksOn&) = delete;
    PermissionChecksOn& operator=(const PermissionChecksOn&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};
