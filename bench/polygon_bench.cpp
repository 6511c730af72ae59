// Speed of PolygonPixelArea on a 100-vertex polygon spanning a 2560 x 1920 picture, against
// building the same QRegion with Qt::OddEvenFill and summing the areas of its rectangles,
// measured in the same run with the two interleaved. Prints the ratio ours / QRegion as median
// and range, and both pixel counts. Usage: polygon_bench [REPETITIONS]
#include "measure/measure_geometry.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kVertices = 100;
constexpr int kCallsPerTiming = 20;

// A jagged star about the picture's centre whose tips reach its edges.
QList<QPoint> Polygon()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> inner(0.25, 0.7);
    QList<QPoint> points;
    for (int i = 0; i < kVertices; ++i) {
        const double angle = 2 * M_PI * i / kVertices;
        const double reach = i % 2 == 0 ? 1.0 : inner(random);
        const double x = 1280 + reach * 1279 * std::cos(angle);
        const double y = 960 + reach * 959 * std::sin(angle);
        points.append(QPoint(int(std::lround(x)), int(std::lround(y))));
    }
    return points;
}

double RegionPixels(const QPolygon& polygon)
{
    const QRegion region(polygon, Qt::OddEvenFill);
    double pixels = 0;
    for (const QRect& rect : region)
        pixels += double(rect.width()) * rect.height();
    return pixels;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QList<QPoint> points = Polygon();
    const QPolygon polygon(points);
    volatile double sink = 0;
    std::vector<double> ratios, oursTimes, regionTimes;
    for (int rep = 0; rep < repetitions; ++rep) {
        double ours = 0, yardstick = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (rep % 2 == 0);
            const auto start = Clock::now();
            for (int i = 0; i < kCallsPerTiming; ++i)
                sink = sink + (oursNow ? PolygonPixelArea(points) : RegionPixels(polygon));
            (oursNow ? ours : yardstick) = Seconds(Clock::now() - start);
        }
        ratios.push_back(ours / yardstick);
        oursTimes.push_back(ours / kCallsPerTiming);
        regionTimes.push_back(yardstick / kCallsPerTiming);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("PolygonPixelArea / QRegion(OddEvenFill) + rectangles, 100 vertices over 2560x1920, "
                "%d interleaved repetitions: median %.3f, range %.3f .. %.3f (goal <= 2.00) %s\n",
                repetitions, median, ratios.front(), ratios.back(), median <= 2.0 ? "ok" : "OVER");
    std::sort(oursTimes.begin(), oursTimes.end());
    std::sort(regionTimes.begin(), regionTimes.end());
    std::printf("one call, median: ours %.3f ms, QRegion %.3f ms\n",
                oursTimes[oursTimes.size() / 2] * 1e3, regionTimes[regionTimes.size() / 2] * 1e3);
    std::printf("pixel counts: ours %.0f, QRegion %.0f\n", PolygonPixelArea(points),
                RegionPixels(polygon));
    return 0;
}
