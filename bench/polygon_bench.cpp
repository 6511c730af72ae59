// Speed of PolygonPixelArea against OpenCV's fillPoly into a cleared 2560 x 1920 mask and
// countNonZero of it (single-threaded), on polygons of 100, 1,000 and 10,000 vertices spanning
// the picture: a jagged star (a row crosses many edges) and a traced outline (a wobbly closed
// line, as drawn around a cell; a row crosses few edges), measured in the same run with the two
// interleaved (the order swapped every repetition). Prints per shape and size the ratio
// ours / OpenCV as median and range, the median times of one call and both pixel counts
// (OpenCV also counts the pixels its outline touches).
// Usage: polygon_bench [REPETITIONS]
#include "measure/measure_geometry.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QList>
#include <QPoint>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1920;
constexpr double kGoal = 2.0;
constexpr int kSizes[] = {100, 1000, 10000};

// A jagged star about the picture's centre whose tips reach its edges.
QList<QPoint> Star(int vertices)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> inner(0.25, 0.7);
    QList<QPoint> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2 * M_PI * i / vertices;
        const double reach = i % 2 == 0 ? 1.0 : inner(random);
        const double x = 1280 + reach * 1279 * std::cos(angle);
        const double y = 960 + reach * 959 * std::sin(angle);
        points.append(QPoint(int(std::lround(x)), int(std::lround(y))));
    }
    return points;
}

// A traced outline about the picture's centre: a circle of slowly wobbling radius with a pixel
// or two of hand jitter.
QList<QPoint> Outline(int vertices)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    QList<QPoint> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2 * M_PI * i / vertices;
        const double reach = 0.8 + 0.1 * std::sin(5 * angle) + 0.05 * std::cos(11 * angle);
        const double x = 1280 + reach * 1279 * std::cos(angle) + jitter(random);
        const double y = 960 + reach * 959 * std::sin(angle) + jitter(random);
        points.append(QPoint(int(std::lround(x)), int(std::lround(y))));
    }
    return points;
}

// The yardstick: the polygon filled into the mask (cleared first), its set pixels counted.
double FilledPixels(cv::Mat& mask, const std::vector<cv::Point>& polygon)
{
    mask.setTo(0);
    const cv::Point* points = polygon.data();
    const int count = int(polygon.size());
    cv::fillPoly(mask, &points, &count, 1, cv::Scalar(255));
    return double(cv::countNonZero(mask));
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    cv::setNumThreads(1);
    cv::Mat mask(kHeight, kWidth, CV_8UC1);
    volatile double sink = 0;
    std::printf("PolygonPixelArea / OpenCV fillPoly + countNonZero (one thread, mask %d x %d), "
                "%d interleaved repetitions, goal at most %.2f:\n",
                kWidth, kHeight, repetitions, kGoal);
    // The stars first, then the outlines, each at every size.
    for (int shape = 0; shape < 2 * int(std::size(kSizes)); ++shape) {
        const bool star = shape < int(std::size(kSizes));
        const int vertices = kSizes[size_t(shape) % std::size(kSizes)];
        const QList<QPoint> points = star ? Star(vertices) : Outline(vertices);
        std::vector<cv::Point> polygon;
        for (const QPoint& p : points)
            polygon.emplace_back(p.x(), p.y());
        // About the same time per timing for every size.
        const int calls = std::max(2, 20000 / (vertices + 900));
        std::vector<double> ratios, oursTimes, cvTimes;
        sink = sink + PolygonPixelArea(points) + FilledPixels(mask, polygon);   // warm-up
        for (int rep = 0; rep < repetitions; ++rep) {
            double ours = 0, yardstick = 0;
            for (int turn = 0; turn < 2; ++turn) {
                const bool oursNow = (turn == 0) == (rep % 2 == 0);
                const auto start = Clock::now();
                for (int i = 0; i < calls; ++i)
                    sink = sink
                           + (oursNow ? PolygonPixelArea(points) : FilledPixels(mask, polygon));
                (oursNow ? ours : yardstick) = Seconds(Clock::now() - start);
            }
            ratios.push_back(ours / yardstick);
            oursTimes.push_back(ours / calls);
            cvTimes.push_back(yardstick / calls);
        }
        const double median = Median(ratios);
        std::printf("  %-7s %5d vertices: median %.3f, range %.3f .. %.3f %s; one call %.3f ms "
                    "against %.3f ms; pixels %.0f against %.0f\n",
                    star ? "star" : "outline", vertices, median,
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()),
                    median <= kGoal ? "ok" : "OVER", Median(oursTimes) * 1e3, Median(cvTimes) * 1e3,
                    PolygonPixelArea(points), FilledPixels(mask, polygon));
    }
    return sink > 0 ? 0 : 2;
}
