// Speed of the card copy: copying 200 files of 2 MB into a library folder with CopyWorker
// without its pause after each file (the pause only spreads the import over time), against `cp`
// of the same files, measured in the same run with the two interleaved. Before each side of
// every round the write-back is flushed and the source files are dropped from the page cache
// (posix_fadvise DONTNEED), so both read a cold card; the share of source pages still cached
// is printed. Prints the ratio ours / cp as median and range. Usage: copy_bench [ROUNDS]
#include "library/copy_worker.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 200;
constexpr size_t kFileSize = 2 * 1024 * 1024;
constexpr double kGoal = 1.10;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

bool RunCp(const std::vector<std::string>& sources, const fs::path& dest)
{
    std::vector<char*> argv;
    std::string cp = "cp";
    std::string endOfOptions = "--";
    std::string target = dest.string();
    argv.push_back(cp.data());
    argv.push_back(endOfOptions.data());
    std::vector<std::string> copies = sources;
    for (std::string& source : copies)
        argv.push_back(source.data());
    argv.push_back(target.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void FreshFolder(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Write-back of the previous run must not land in the next one's time.
    ::sync();
}

// Drops the source files from the page cache after the pending write-back; returns the share
// of their pages still cached afterwards (0 on a cold cache).
double DropFromCache(const std::vector<std::string>& sources)
{
    ::sync();
    const long page = ::sysconf(_SC_PAGESIZE);
    size_t pages = 0, resident = 0;
    std::vector<unsigned char> map;
    for (const std::string& source : sources) {
        const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        void* mapped = ::mmap(nullptr, kFileSize, PROT_READ, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            map.assign((kFileSize + size_t(page) - 1) / size_t(page), 0);
            if (::mincore(mapped, kFileSize, map.data()) == 0) {
                pages += map.size();
                for (unsigned char m : map)
                    resident += m & 1;
            }
            ::munmap(mapped, kFileSize);
        }
        ::close(fd);
    }
    return pages == 0 ? 1.0 : double(resident) / double(pages);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path work =
        fs::temp_directory_path() / ("lensora-copy-bench-" + std::to_string(::getpid()));
    const fs::path card = work / "card" / "DCIM" / "100DSCIM";
    const fs::path byCp = work / "cp";
    const fs::path byWorker = work / "library";
    fs::create_directories(card);

    std::mt19937_64 random(7);
    std::vector<std::string> sources;
    std::string bytes(kFileSize, '\0');
    for (int i = 0; i < kFiles; ++i) {
        for (size_t j = 0; j + 8 <= bytes.size(); j += 8) {
            const uint64_t value = random();
            std::memcpy(bytes.data() + j, &value, 8);
        }
        char name[32];
        std::snprintf(name, sizeof name, "DSCI%04d.JPG", i);
        std::ofstream(card / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        sources.push_back((card / name).string());
    }

    std::vector<double> ratios, ours, yardstick;
    double mostCached = 0;
    const std::atomic<bool> stop{false};
    for (int rep = 0; rep < repetitions; ++rep) {
        double cpTime = 0, workerTime = 0;
        // Alternate which of the two goes first.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (rep % 2 == 0)) {
                FreshFolder(byCp);
                mostCached = std::max(mostCached, DropFromCache(sources));
                const auto start = Clock::now();
                if (!RunCp(sources, byCp)) {
                    std::fprintf(stderr, "copy_bench: cp failed\n");
                    return 1;
                }
                cpTime = Seconds(Clock::now() - start);
            } else {
                FreshFolder(byWorker);
                mostCached = std::max(mostCached, DropFromCache(sources));
                const auto start = Clock::now();
                CopyWorker(QFile::decodeName(QByteArray::fromStdString(card.string())),
                           QFile::decodeName(QByteArray::fromStdString(byWorker.string())), stop,
                           {}, std::chrono::milliseconds(0));
                workerTime = Seconds(Clock::now() - start);
            }
        }
        if (std::distance(fs::directory_iterator(byWorker), fs::directory_iterator()) != kFiles) {
            std::fprintf(stderr, "copy_bench: the worker did not copy every file\n");
            return 1;
        }
        ours.push_back(workerTime);
        yardstick.push_back(cpTime);
        ratios.push_back(workerTime / cpTime);
    }
    fs::remove_all(work);

    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("card copy without pauses, %d files of 2 MB from a cold cache, %d interleaved "
                "rounds: ours %.3f s, cp %.3f s (medians); ratio median %.3f, range %.3f to "
                "%.3f; goal at most %.2f %s\n",
                kFiles, repetitions, median(ours), median(yardstick), median(ratios), *low, *high,
                kGoal, median(ratios) <= kGoal ? "ok" : "OVER");
    std::printf("source pages still cached before a side, at most: %.1f %%\n", 100 * mostCached);
    return 0;
}
