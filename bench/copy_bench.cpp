// Speed of the card copy: copying 200 files of 2 MB into a library folder with CopyWorker,
// against `cp` of the same files plus the worker's 20 ms pause per file, measured in the same
// run with the two interleaved. Prints the ratio ours / (cp + pause) as median and range.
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

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 200;
constexpr size_t kFileSize = 2 * 1024 * 1024;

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

    const double pause = kFiles * std::chrono::duration<double>(kPauseAfterFile).count();
    std::vector<double> ratios, ours, yardstick;
    const std::atomic<bool> stop{false};
    for (int rep = 0; rep < repetitions; ++rep) {
        double cpTime = 0, workerTime = 0;
        // Alternate which of the two goes first.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (rep % 2 == 0)) {
                FreshFolder(byCp);
                const auto start = Clock::now();
                if (!RunCp(sources, byCp)) {
                    std::fprintf(stderr, "copy_bench: cp failed\n");
                    return 1;
                }
                cpTime = Seconds(Clock::now() - start);
            } else {
                FreshFolder(byWorker);
                const auto start = Clock::now();
                CopyWorker(QFile::decodeName(QByteArray::fromStdString(card.string())),
                           QFile::decodeName(QByteArray::fromStdString(byWorker.string())), stop);
                workerTime = Seconds(Clock::now() - start);
            }
        }
        if (std::distance(fs::directory_iterator(byWorker), fs::directory_iterator()) != kFiles) {
            std::fprintf(stderr, "copy_bench: the worker did not copy every file\n");
            return 1;
        }
        ours.push_back(workerTime);
        yardstick.push_back(cpTime + pause);
        ratios.push_back(workerTime / (cpTime + pause));
    }
    fs::remove_all(work);

    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("card copy, %d files of 2 MB, %d interleaved runs: ours %.2f s, cp + %d x 20 ms "
                "%.2f s (medians); ratio median %.3f, range %.3f to %.3f; goal 1.10 %s\n",
                kFiles, repetitions, median(ours), kFiles, median(yardstick), median(ratios), *low,
                *high, median(ratios) <= 1.10 ? "ok" : "OVER");
    return 0;
}
