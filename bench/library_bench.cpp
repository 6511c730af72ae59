// Load of a library folder of 5,000 files (listing plus the rebuilt tree) against a plain QDir
// listing of the same folder, measured in the same process. The two are run alternately, the
// order swapped every repetition, and the figure is the median ratio with its range.
#include "bench/library_folder.h"
#include "library/ui/clibrarytree.h"
#include "resources/lensora_resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPictures = 4000;
constexpr int kClips = 800;
constexpr int kOthers = 200;
constexpr int kRepetitions = 41;
constexpr double kGoal = 3.0;

bool MakeLibrary(const QString& folder)
{
    return MakeLibraryFolder(folder, kPictures, kClips, kOthers);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitLensoraResources();
    QTemporaryDir dir;
    if (!dir.isValid() || !MakeLibrary(dir.path())) {
        std::fprintf(stderr, "cannot make the library folder\n");
        return 2;
    }
    QTreeWidget tree;
    tree.resize(165, 600);
    tree.show();
    CLibraryTree library(&tree);
    library.SetFolder(dir.path());

    qsizetype listed = 0;
    // The yardstick lists the names only: no sorting, no file kinds.
    const auto yardstick = [&] {
        listed += QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                             QDir::Unsorted).size();
    };
    const auto load = [&] { library.ScanLibrary(); };
    const auto time = [](const auto& run) {
        QElapsedTimer timer;
        timer.start();
        run();
        return static_cast<double>(timer.nsecsElapsed());
    };
    // Warm the folder cache and the code once.
    yardstick();
    load();
    QCoreApplication::processEvents();

    std::vector<double> ratios;
    std::vector<double> loads;
    std::vector<double> yards;
    for (int i = 0; i < kRepetitions; ++i) {
        double ours = 0;
        double theirs = 0;
        if (i % 2 == 0) {
            theirs = time(yardstick);
            ours = time(load);
        } else {
            ours = time(load);
            theirs = time(yardstick);
        }
        // Painting happens after the command returns, as in the program; not timed.
        QCoreApplication::processEvents();
        loads.push_back(ours);
        yards.push_back(theirs);
        ratios.push_back(ours / theirs);
    }
    if (library.PictureCount() != kPictures || library.ClipCount() != kClips || listed == 0) {
        std::fprintf(stderr, "wrong listing\n");
        return 2;
    }
    const double median = Median(ratios);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("Load of %d files: %.2f ms; QDir listing: %.2f ms (medians of %d)\n",
                kPictures + kClips + kOthers, Median(loads) / 1e6, Median(yards) / 1e6,
                kRepetitions);
    std::printf("ratio median %.2f, range %.2f to %.2f, goal %.1f %s\n", median, *low, *high,
                kGoal, median <= kGoal ? "ok" : "OVER");
    return 0;
}
