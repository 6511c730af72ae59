// The system's mount table through GIO's unix mount monitor. Its change signal is delivered by
// the GLib main context of the thread that made the source, which Qt runs on the
// user-interface thread; make it there.
#pragma once

#include "library/mount_source.h"

class CGioMountSource : public IMountSource {
public:
    CGioMountSource();
    ~CGioMountSource() override;
    CGioMountSource(const CGioMountSource&) = delete;
    CGioMountSource& operator=(const CGioMountSource&) = delete;

    std::vector<MountEntry> Mounts() override;
    void Watch(std::function<void()> onChange) override;

private:
    static void OnMountsChanged(void* monitor, void* self);

    void* m_monitor = nullptr;  // GUnixMountMonitor*, one reference held
    unsigned long m_handler = 0;
    std::function<void()> m_onChange;
};
