// Speed of the picture library against yardsticks measured in the same run on the same
// 2560 x 1920 24-bit picture (the camera's largest). By default (Google Benchmark): libjpeg-turbo
// for the codec and plain fread/fwrite for BMP files, each pair named "<operation>/ours" and
// "<operation>/yardstick", which scripts/bench turns into ratios. With --operations: the picture
// operations against OpenCV in interleaved rounds (see RunOperations).
#include "bench/jpeg_yardstick.h"
#include "image/file_stream.h"
#include "image/mem_stream.h"
#include "image/picture.h"
#include "image/picture_bands.h"
#include "image/picture_commands.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1920;

// A deterministic picture with smooth areas, edges and noise, like a microscope photo.
const CPicture& SourcePicture()
{
    static CPicture* picture = [] {
        auto* p = new CPicture;
        p->Create(kWidth, kHeight, 24, PICTURE_TYPE_BMP);
        uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = p->GetBits(uint32_t(y));
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 28) - 8;
                const int ring = ((x - 1280) * (x - 1280) + (y - 960) * (y - 960)) / 4096 % 64;
                row[3 * x + 0] = uint8_t(std::clamp(x / 10 + noise, 0, 255));
                row[3 * x + 1] = uint8_t(std::clamp(y / 8 + ring + noise, 0, 255));
                row[3 * x + 2] = uint8_t(std::clamp(((x ^ y) & 0xFF) / 2 + 64 + noise, 0, 255));
            }
        }
        return p;
    }();
    return *picture;
}

// The same pixels as a top-down OpenCV matrix (BGR), for the yardsticks.
const cv::Mat& SourceMat()
{
    static cv::Mat mat = [] {
        cv::setNumThreads(1);
        const CPicture& p = SourcePicture();
        cv::Mat m(kHeight, kWidth, CV_8UC3);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(m.ptr(y), p.GetBits(uint32_t(kHeight - 1 - y)), size_t(kWidth) * 3);
        return m;
    }();
    return mat;
}

const std::vector<uint8_t>& SourceJpeg()
{
    static std::vector<uint8_t> bytes = [] {
        CPicture copy;
        copy.Copy(SourcePicture());
        CMemStream stream;
        copy.Encode(&stream, PICTURE_TYPE_JPG);
        return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.Size());
    }();
    return bytes;
}

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/lensora-bench-" + name;
}

// --- JPEG -----------------------------------------------------------------------------------

void JpegDecodeOurs(benchmark::State& state)
{
    const auto& bytes = SourceJpeg();
    for (auto _ : state) {
        CPicture picture;
        CMemStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        if (!picture.Decode(&stream, PICTURE_TYPE_JPG))
            state.SkipWithError(picture.GetLastError());
        benchmark::DoNotOptimize(picture.GetBits());
    }
}

void JpegDecodeYardstick(benchmark::State& state)
{
    const auto& bytes = SourceJpeg();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = out.data() + size_t(cinfo.output_scanline) * kWidth * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
}

void JpegEncodeOurs(benchmark::State& state)
{
    CPicture picture;
    picture.Copy(SourcePicture());
    for (auto _ : state) {
        CMemStream stream;
        if (!picture.Encode(&stream, PICTURE_TYPE_JPG))
            state.SkipWithError(picture.GetLastError());
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
}

void JpegEncodeYardstick(benchmark::State& state)
{
    const cv::Mat& mat = SourceMat();
    for (auto _ : state) {
        const unsigned long size =
            EncodeJpegYardstick(mat.ptr(0), kWidth, kHeight, std::ptrdiff_t(mat.step), JCS_EXT_BGR);
        if (size == 0)
            state.SkipWithError("libjpeg-turbo encode failed");
        benchmark::DoNotOptimize(size);
    }
}

// --- BMP files ------------------------------------------------------------------------------

const std::string& BmpFile()
{
    static std::string path = [] {
        std::string p = TempPath("big.bmp");
        CPicture copy;
        copy.Copy(SourcePicture());
        copy.Save(p.c_str(), PICTURE_TYPE_BMP);
        return p;
    }();
    return path;
}

void BmpLoadOurs(benchmark::State& state)
{
    const std::string& path = BmpFile();
    for (auto _ : state) {
        CPicture picture;
        if (!picture.Load(path.c_str(), PICTURE_TYPE_BMP))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(picture.GetBits());
    }
}

void BmpLoadYardstick(benchmark::State& state)
{
    const std::string& path = BmpFile();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(size)));
        benchmark::DoNotOptimize(std::fread(buffer, 1, size_t(size), f));
        std::fclose(f);
        std::free(buffer);
    }
}

void BmpSaveOurs(benchmark::State& state)
{
    CPicture picture;
    picture.Copy(SourcePicture());
    const std::string path = TempPath("save.bmp");
    for (auto _ : state)
        if (!picture.Save(path.c_str(), PICTURE_TYPE_BMP))
            state.SkipWithError("save failed");
}

void BmpSaveYardstick(benchmark::State& state)
{
    CPicture picture;
    picture.Copy(SourcePicture());
    const std::string path = TempPath("save-raw.bmp");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        uint8_t fileHeader[14] = {'B', 'M'};
        std::fwrite(fileHeader, 1, sizeof fileHeader, f);
        std::fwrite(picture.GetDib(), 1, picture.GetDibSize(), f);
        std::fclose(f);
    }
}

// --- operations -------------------------------------------------------------------------------
//
// `picture_bench --operations [rounds]`: each picture operation against OpenCV doing the same
// work on the same pixels, in rounds that run every operation in every way (the order of the
// ways turns each round). Each run is the shortest of three calls; ours works on a fresh copy
// of the picture each call (the copy is not timed), OpenCV writes into a matrix it keeps. Per
// round and operation:
//   ours      the operation as the program runs it (bands over the cores, resident workers)
//   1 band    the same operation forced into one band on one thread
//   per call  bands on threads started for the call instead of the resident workers
//   cv 1      OpenCV with one thread (cv::setNumThreads(1)), the yardstick
// Then, in rounds of their own, OpenCV with one thread against OpenCV with a thread per core.
// Printed: median times in ms, the median ratio ours / cv 1 with its range over the rounds
// against the goal, the median ratios 1 band / cv 1, the same by the time the calling thread
// spent (one core's work, whatever else the machine runs) and per call / ours; from the second
// part cv 1, cv N, their median ratio, and the median of ours over the median of cv N.

struct OperationCase {
    const char* name;
    bool (*ours)(CPicture&);
    void (*yardstick)(const cv::Mat&, cv::Mat&);
};

bool HistogramOfCopy(CPicture& p)
{
    int32_t r[256], g[256], b[256], gray[256];
    return p.Histogram(r, g, b, gray) > 0;
}

// Three histograms of the blue, green and red planes (ours also counts the gray levels).
void HistogramMat(const cv::Mat& s, cv::Mat& d)
{
    const int histSize = 256;
    const float range[] = {0, 256};
    const float* ranges = range;
    cv::Mat hist[3];
    for (int c = 0; c < 3; ++c)
        cv::calcHist(&s, 1, &c, cv::Mat(), hist[c], 1, &histSize, &ranges);
    d = hist[2];
}

const OperationCase kOperationCases[] = {
    {"Flip", [](CPicture& p) { return p.Flip(); },
     [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 0); }},
    {"Mirror", [](CPicture& p) { return p.Mirror(); },
     [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 1); }},
    {"Rotate90CW", [](CPicture& p) { return p.Rotate90CW(); },
     [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_CLOCKWISE); }},
    {"Rotate90CCW", [](CPicture& p) { return p.Rotate90CCW(); },
     [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_COUNTERCLOCKWISE); }},
    {"Invert", [](CPicture& p) { return p.Invert(); },
     [](const cv::Mat& s, cv::Mat& d) { cv::bitwise_not(s, d); }},
    {"GrayScale", [](CPicture& p) { return p.GrayScale(); },
     [](const cv::Mat& s, cv::Mat& d) { cv::cvtColor(s, d, cv::COLOR_BGR2GRAY); }},
    // OpenCV has no 1-bit pictures: gray levels, then a byte per pixel.
    {"Threshold", [](CPicture& p) { return p.Threshold(100); },
     [](const cv::Mat& s, cv::Mat& d) {
         thread_local cv::Mat gray;
         cv::cvtColor(s, gray, cv::COLOR_BGR2GRAY);
         cv::threshold(gray, d, 100, 255, cv::THRESH_BINARY);
     }},
    {"Sharpen", [](CPicture& p) { return ApplyKernel(p, kSharpenKernel); },
     [](const cv::Mat& s, cv::Mat& d) {
         static const cv::Mat k =
             (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 15, -1, -1, -1, -1) / 7.0f;
         cv::filter2D(s, d, -1, k);
     }},
    {"Smooth", [](CPicture& p) { return p.GaussianBlur(kSmoothRadius); },
     [](const cv::Mat& s, cv::Mat& d) { cv::GaussianBlur(s, d, cv::Size(3, 3), 0.75); }},
    {"Emboss", [](CPicture& p) { return ApplyKernel(p, kEmbossKernel); },
     [](const cv::Mat& s, cv::Mat& d) {
         static const cv::Mat k = (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, 0, 0, 0, 0, -1);
         cv::filter2D(s, d, -1, k, cv::Point(-1, -1), 127);
     }},
    {"Histogram", HistogramOfCopy, HistogramMat},
};

constexpr double kOperationGoal = 0.6;
constexpr int kTries = 3;

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU time of the calling thread: what one core spent, however busy the machine is.
double ThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall time of a call and the time the calling thread spent in it.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <class Call>
Timing Measure(Call&& call)
{
    const double cpu = ThreadMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    call();
    return {Milliseconds(std::chrono::steady_clock::now() - start), ThreadMilliseconds() - cpu};
}

// The shortest of each over kTries calls.
void KeepShortest(Timing& best, const Timing& t, int i)
{
    if (i == 0 || t.wall < best.wall)
        best.wall = t.wall;
    if (i == 0 || t.cpu < best.cpu)
        best.cpu = t.cpu;
}

// The operation on a fresh copy of the source each call (the copy is not timed).
Timing TimeOurs(const OperationCase& c, CPicture& picture, int32_t bands, BandThreads threads)
{
    SetBandCount(bands);
    SetBandThreads(threads);
    Timing best;
    for (int i = 0; i < kTries; ++i) {
        picture.Copy(SourcePicture());
        KeepShortest(best, Measure([&] {
            if (!c.ours(picture)) {
                std::fprintf(stderr, "%s failed\n", c.name);
                std::exit(1);
            }
        }), i);
    }
    SetBandCount(0);
    SetBandThreads(BandThreads::Resident);
    return best;
}

Timing TimeYardstick(const OperationCase& c, cv::Mat& result, int threads)
{
    cv::setNumThreads(threads);
    Timing best;
    for (int i = 0; i < kTries; ++i)
        KeepShortest(best, Measure([&] { c.yardstick(SourceMat(), result); }), i);
    cv::setNumThreads(1);
    return best;
}

double LoadAverage()
{
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

int RunOperations(int rounds)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("picture operations on a %d x %d 24-bit picture, %d cores, %d interleaved rounds "
                "(each run the shortest of %d calls); load average %.2f\n",
                kWidth, kHeight, cores, rounds, kTries, LoadAverage());
    std::printf("%-12s %7s %7s %8s %7s | %-22s %4s      | %9s %9s %9s | %7s %7s %9s %9s\n",
                "operation", "ours", "1 band", "per call", "cv 1", "ours/cv 1 median [range]",
                "goal", "1band/cv1", "cpu 1b/cv", "call/ours", "cv 1", "cv N", "cvN/cv1",
                "ours/cvN");
    CPicture picture;
    cv::Mat result;
    enum { Ours, OneBand, PerCall, Cv1, Kinds };
    struct Figures {
        std::vector<double> ms[Kinds];
        std::vector<double> ratio, oneRatio, cpuRatio, callRatio;
        std::vector<double> cv1, cvN, cvRatio;  // second part
    };
    const size_t count = std::size(kOperationCases);
    std::vector<Figures> figures(count);
    // Every round runs every operation, so that all of them meet the machine's changing load
    // alike; within a round the order of the runs turns.
    for (int round = -1; round < rounds; ++round) {
        for (size_t op = 0; op < count; ++op) {
            const OperationCase& c = kOperationCases[op];
            Timing t[Kinds];
            for (int k = 0; k < Kinds; ++k) {
                const int which = (k + std::max(round, 0)) % Kinds;
                switch (which) {
                case Ours: t[which] = TimeOurs(c, picture, 0, BandThreads::Resident); break;
                case OneBand: t[which] = TimeOurs(c, picture, 1, BandThreads::Resident); break;
                case PerCall: t[which] = TimeOurs(c, picture, 0, BandThreads::PerCall); break;
                case Cv1: t[which] = TimeYardstick(c, result, 1); break;
                }
            }
            if (round < 0)
                continue;  // warming up
            Figures& f = figures[op];
            for (int k = 0; k < Kinds; ++k)
                f.ms[k].push_back(t[k].wall);
            f.ratio.push_back(t[Ours].wall / t[Cv1].wall);
            f.oneRatio.push_back(t[OneBand].wall / t[Cv1].wall);
            f.cpuRatio.push_back(t[OneBand].cpu / t[Cv1].cpu);
            f.callRatio.push_back(t[PerCall].wall / t[Ours].wall);
        }
    }
    // OpenCV on every core in rounds of its own: its pool's threads wait busily for a while
    // after each call and would take the cores from whatever runs next.
    for (int round = -1; round < rounds; ++round) {
        for (size_t op = 0; op < count; ++op) {
            const OperationCase& c = kOperationCases[op];
            const bool manyFirst = round % 2 == 0;
            const Timing a = TimeYardstick(c, result, manyFirst ? cores : 1);
            const Timing b = TimeYardstick(c, result, manyFirst ? 1 : cores);
            if (round < 0)
                continue;
            const double one = manyFirst ? b.wall : a.wall;
            const double many = manyFirst ? a.wall : b.wall;
            figures[op].cv1.push_back(one);
            figures[op].cvN.push_back(many);
            figures[op].cvRatio.push_back(many / one);
        }
    }
    bool allMet = true;
    for (size_t op = 0; op < count; ++op) {
        const Figures& f = figures[op];
        const double median = Median(f.ratio);
        const bool met = median <= kOperationGoal;
        allMet = allMet && met;
        char range[64];
        std::snprintf(range, sizeof range, "%.2f [%.2f-%.2f]", median,
                      *std::min_element(f.ratio.begin(), f.ratio.end()),
                      *std::max_element(f.ratio.begin(), f.ratio.end()));
        std::printf("%-12s %7.2f %7.2f %8.2f %7.2f | %-22s %4.2f %s | %9.2f %9.2f %9.2f | %7.2f "
                    "%7.2f %9.2f %9.2f\n",
                    kOperationCases[op].name, Median(f.ms[Ours]), Median(f.ms[OneBand]),
                    Median(f.ms[PerCall]), Median(f.ms[Cv1]), range, kOperationGoal,
                    met ? "ok  " : "OVER", Median(f.oneRatio), Median(f.cpuRatio),
                    Median(f.callRatio), Median(f.cv1), Median(f.cvN), Median(f.cvRatio),
                    Median(f.ms[Ours]) / Median(f.cvN));
    }
    std::printf("%s; load average %.2f\n",
                allMet ? "every operation meets its goal" : "an operation misses its goal",
                LoadAverage());
    return 0;
}

}  // namespace

BENCHMARK(JpegDecodeOurs)->Name("JpegDecode/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecodeYardstick)->Name("JpegDecode/yardstick")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEncodeOurs)->Name("JpegEncode/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEncodeYardstick)->Name("JpegEncode/yardstick")->Unit(benchmark::kMillisecond);
BENCHMARK(BmpLoadOurs)->Name("BmpLoad/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BmpLoadYardstick)->Name("BmpLoad/yardstick")->Unit(benchmark::kMillisecond);
BENCHMARK(BmpSaveOurs)->Name("BmpSave/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BmpSaveYardstick)->Name("BmpSave/yardstick")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    if (argc >= 2 && std::strcmp(argv[1], "--operations") == 0)
        return RunOperations(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 21);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
