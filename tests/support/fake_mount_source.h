// A mount table set by a test, read by the volume watcher as the system's would be.
#pragma once

#include "library/mount_source.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class FakeMountSource : public IMountSource {
public:
    // The table and its change handler live in a state the test keeps after the watcher has
    // taken the source.
    struct State {
        std::vector<MountEntry> mounts;
        std::function<void()> onChange;

        // Replaces the table and tells the watcher, as a mount or an unmount does.
        void Set(std::vector<MountEntry> table)
        {
            mounts = std::move(table);
            if (onChange)
                onChange();
        }
    };

    explicit FakeMountSource(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::vector<MountEntry> Mounts() override { return m_state->mounts; }
    void Watch(std::function<void()> onChange) override { m_state->onChange = std::move(onChange); }

private:
    std::shared_ptr<State> m_state;
};
