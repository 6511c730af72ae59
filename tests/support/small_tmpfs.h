// A real file system that can be filled up: a small tmpfs mounted on a fresh folder, for the
// full-disk cases. Mounting needs root (CI runs the tests as root); elsewhere SkipReason() says
// why the case cannot run. A process linking this enters a mount namespace of its own before
// main, so that the tmpfs is seen by the test (and the programs it starts) only and goes with
// the process however it ends.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

class CSmallTmpfs {
public:
    explicit CSmallTmpfs(size_t bytes = 256 * 1024);
    // Unmounts the file system and removes the folder.
    ~CSmallTmpfs();
    CSmallTmpfs(const CSmallTmpfs&) = delete;
    CSmallTmpfs& operator=(const CSmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    // Why the file system could not be mounted (empty when it is).
    const std::string& SkipReason() const { return m_skipReason; }
    const std::filesystem::path& Path() const { return m_path; }

    // Writes a filler file until the file system refuses another byte. True when it is full.
    bool Fill();
    // Removes the filler file again.
    void Unfill();

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
    std::string m_skipReason;
};
