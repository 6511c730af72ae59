// Loading a settings store file of 40,000 values (about 1 MiB) against a yardstick measured in
// the same process on the same file: reading it into memory and splitting it into lines.
// Rounds interleave the two (alternating which goes first); each round times each side as the
// shortest of three runs and gives one ratio, ours divided by the yardstick's. Prints the median times, the median ratio with its range and
// whether it meets the goal.
#include "settings/registry_file.h"
#include "settings/registry_store.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kKeys = 40;
constexpr int kValuesPerKey = 1000;
constexpr int kRounds = 21;
constexpr int kTries = 3;
constexpr double kGoal = 3.0;

// A store like a grown one: dwords, texts and a few binary values under 40 keys.
QByteArray StoreText()
{
    CRegistryStore store;
    for (int k = 0; k < kKeys; ++k) {
        const QString key = QStringLiteral("SOFTWARE\\Brevantix\\Group%1").arg(k);
        store.CreateKey(key);
        for (int v = 0; v < kValuesPerKey; ++v) {
            const QString name = QStringLiteral("Value%1").arg(v, 5, 10, QLatin1Char('0'));
            QByteArray data;
            uint32_t type = kRegDword;
            if (v % 4 == 1) {
                type = kRegSz;
                data = QByteArray("c\0m\0\0\0", 6);
            } else if (v % 16 == 2) {
                type = kRegBinary;
                data = QByteArray("\x01\x02\x03", 3);
            } else {
                const uint32_t number = static_cast<uint32_t>(k * kValuesPerKey + v) * 2654435761u;
                for (int shift = 0; shift < 32; shift += 8)
                    data.append(static_cast<char>((number >> shift) & 0xFF));
            }
            store.SetValue(key, name, type, data);
        }
    }
    return store.ToText();
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The shortest of kTries runs: on a shared machine the longer ones measure the neighbours.
template <typename Work>
double Time(Work&& work)
{
    double best = 0;
    for (int i = 0; i < kTries; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        if (i == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    const QString path = folder.filePath(QStringLiteral("registry.ini"));
    const QByteArray text = StoreText();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 2;
    }

    qsizetype sink = 0;
    const auto yardstick = [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::exit(2);
        const QList<QByteArray> lines = file.readAll().split('\n');
        sink += lines.size();
    };
    const auto ours = [&] {
        const LoadedRegistry loaded = LoadRegistryFile(path);
        if (loaded.store.Keys().size() != static_cast<size_t>(kKeys))
            std::exit(2);
        sink += static_cast<qsizetype>(loaded.store.Keys().back().values.size());
    };
    // One untimed pass of each warms the caches and the allocator.
    yardstick();
    ours();

    std::vector<double> oursTimes, yardTimes, ratios;
    for (int round = 0; round < kRounds; ++round) {
        double o, y;
        if (round % 2 == 0) {
            y = Time(yardstick);
            o = Time(ours);
        } else {
            o = Time(ours);
            y = Time(yardstick);
        }
        oursTimes.push_back(o);
        yardTimes.push_back(y);
        ratios.push_back(o / y);
    }
    const double median = Median(ratios);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("StoreLoad: %d values, %.2f MiB; ours %.2f ms, yardstick (read + split lines) "
                "%.2f ms (medians of %d interleaved rounds); ratio median %.2f, range %.2f-%.2f, "
                "goal %.2f %s\n",
                kKeys * kValuesPerKey, text.size() / 1048576.0, Median(oursTimes) * 1e3,
                Median(yardTimes) * 1e3, kRounds, median, *low, *high, kGoal,
                median <= kGoal ? "ok" : "OVER");
    return sink > 0 ? 0 : 2;
}
