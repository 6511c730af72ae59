// Speed of the picture library against yardsticks measured in the same run on the same
// 2560 x 1920 24-bit picture (the camera's largest): libjpeg-turbo for the codec, plain
// fread/fwrite for BMP files, OpenCV (single-threaded) for the operations. Each pair is named
// "<operation>/ours" and "<operation>/yardstick"; scripts/bench turns them into ratios.
#include "image/file_stream.h"
#include "image/mem_stream.h"
#include "image/picture.h"
#include "image/picture_commands.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        cinfo.comp_info[0].h_samp_factor = 2;
        cinfo.comp_info[0].v_samp_factor = 2;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(mat.ptr(int(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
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

// --- operations -----------------------------------------------------------------------------

// Runs `op` on a fresh copy of the source each iteration; the copy is not timed.
template <typename Op>
void RunOnCopy(benchmark::State& state, Op op)
{
    CPicture picture;
    for (auto _ : state) {
        state.PauseTiming();
        picture.Copy(SourcePicture());
        state.ResumeTiming();
        if (!op(picture))
            state.SkipWithError("operation failed");
        benchmark::DoNotOptimize(picture.GetBits());
    }
}

template <typename Op>
void RunOnMat(benchmark::State& state, Op op)
{
    const cv::Mat& src = SourceMat();
    cv::Mat dst;
    for (auto _ : state) {
        op(src, dst);
        benchmark::DoNotOptimize(dst.data);
    }
}

#define LENSORA_PAIR(name, ours, yardstick)                                                    \
    BENCHMARK_CAPTURE(RunOnCopy, name##_ours, ours)->Name(#name "/ours")->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(RunOnMat, name##_yardstick, yardstick)->Name(#name "/yardstick")->Unit(benchmark::kMillisecond);

LENSORA_PAIR(Flip, [](CPicture& p) { return p.Flip(); },
             [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 0); })
LENSORA_PAIR(Mirror, [](CPicture& p) { return p.Mirror(); },
             [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 1); })
LENSORA_PAIR(Rotate90CW, [](CPicture& p) { return p.Rotate90CW(); },
             [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_CLOCKWISE); })
LENSORA_PAIR(Rotate90CCW, [](CPicture& p) { return p.Rotate90CCW(); },
             [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_COUNTERCLOCKWISE); })
LENSORA_PAIR(Invert, [](CPicture& p) { return p.Invert(); },
             [](const cv::Mat& s, cv::Mat& d) { cv::bitwise_not(s, d); })
LENSORA_PAIR(GrayScale, [](CPicture& p) { return p.GrayScale(); },
             [](const cv::Mat& s, cv::Mat& d) { cv::cvtColor(s, d, cv::COLOR_BGR2GRAY); })
LENSORA_PAIR(Sharpen, [](CPicture& p) { return ApplyKernel(p, kSharpenKernel); },
             [](const cv::Mat& s, cv::Mat& d) {
                 static const cv::Mat k = (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 15, -1, -1, -1, -1) / 7.0f;
                 cv::filter2D(s, d, -1, k);
             })
LENSORA_PAIR(Emboss, [](CPicture& p) { return ApplyKernel(p, kEmbossKernel); },
             [](const cv::Mat& s, cv::Mat& d) {
                 static const cv::Mat k = (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, 0, 0, 0, 0, -1);
                 cv::filter2D(s, d, -1, k, cv::Point(-1, -1), 127);
             })
LENSORA_PAIR(Smooth, [](CPicture& p) { return p.GaussianBlur(kSmoothRadius); },
             [](const cv::Mat& s, cv::Mat& d) { cv::GaussianBlur(s, d, cv::Size(3, 3), 0.75); })

void HistogramOurs(benchmark::State& state)
{
    const CPicture& picture = SourcePicture();
    int32_t r[256], g[256], b[256], gray[256];
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.Histogram(r, g, b, gray));
}

void HistogramYardstick(benchmark::State& state)
{
    const cv::Mat& src = SourceMat();
    const int histSize = 256;
    const float range[] = {0, 256};
    const float* ranges = range;
    cv::Mat hist[3];
    for (auto _ : state) {
        for (int c = 0; c < 3; ++c)
            cv::calcHist(&src, 1, &c, cv::Mat(), hist[c], 1, &histSize, &ranges);
        benchmark::DoNotOptimize(hist[2].data);
    }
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
BENCHMARK(HistogramOurs)->Name("Histogram/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(HistogramYardstick)->Name("Histogram/yardstick")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
