// The picture operations split into bands over the cores give the same bytes as one pass over
// the whole picture: every operation, every depth, odd sizes whose rows do not divide into the
// bands, and more bands than cores, against a forced single band, byte for byte.
#include "image/picture.h"
#include "image/picture_bands.h"
#include "image/picture_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Kind { Bits1, Bits4, Gray8, Palette8, Bits24 };

struct KindInfo {
    Kind kind;
    uint32_t bpp;
    const char* name;
};

const KindInfo kKinds[] = {{Kind::Bits1, 1, "1-bit"},
                           {Kind::Bits4, 4, "4-bit"},
                           {Kind::Gray8, 8, "8-bit gray"},
                           {Kind::Palette8, 8, "8-bit palette"},
                           {Kind::Bits24, 24, "24-bit"}};

std::unique_ptr<CPicture> MakeRandom(const KindInfo& k, int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto byte = [&rng] { return uint8_t(rng() & 0xFF); };
    auto p = std::make_unique<CPicture>(PICTURE_TYPE_BMP);
    EXPECT_NE(p->Create(uint32_t(w), uint32_t(h), k.bpp, PICTURE_TYPE_BMP), nullptr);
    if (k.kind == Kind::Gray8) {
        p->SetGrayPalette();
    } else if (k.kind != Kind::Bits24) {
        for (uint32_t i = 0; i < p->GetPaletteSize(); ++i)
            p->SetPaletteColor(uint8_t(i), byte(), byte(), byte());
    }
    // Smooth areas with noise, so that the filters meet both small and large differences.
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p->GetBits(uint32_t(y));
        const uint32_t used = (uint32_t(w) * k.bpp + 7) / 8;
        for (uint32_t i = 0; i < used; ++i)
            row[i] = uint8_t((i * 3 + uint32_t(y) * 5) / 4 + (byte() & 0x1F));
        if (k.bpp < 8 && (uint32_t(w) * k.bpp) % 8) {
            // Unused bits of the last byte stay zero, as the codecs leave them.
            const uint32_t keep = (uint32_t(w) * k.bpp) % 8;
            row[used - 1] = uint8_t(row[used - 1] & (0xFF00u >> keep));
        }
    }
    return p;
}

// One operation; returns its result, and the picture holds what it made.
struct Operation {
    const char* name;
    std::function<int32_t(CPicture&)> run;
};

const int32_t kFive[25] = {1, 2, 0, -2, -1, 2, 4, 0, -4, -2, 0, 0, 9, 0, 0,
                           -2, -4, 0, 4, 2, -1, -2, 0, 2, 1};

const Operation kOperations[] = {
    {"Flip", [](CPicture& p) { return int32_t(p.Flip()); }},
    {"Mirror", [](CPicture& p) { return int32_t(p.Mirror()); }},
    {"Rotate90CW", [](CPicture& p) { return int32_t(p.Rotate90CW()); }},
    {"Rotate90CCW", [](CPicture& p) { return int32_t(p.Rotate90CCW()); }},
    {"Invert", [](CPicture& p) { return int32_t(p.Invert()); }},
    {"GrayScale", [](CPicture& p) { return int32_t(p.GrayScale()); }},
    {"Threshold", [](CPicture& p) { return int32_t(p.Threshold(100)); }},
    {"Sharpen", [](CPicture& p) { return int32_t(ApplyKernel(p, kSharpenKernel)); }},
    {"Emboss", [](CPicture& p) { return int32_t(ApplyKernel(p, kEmbossKernel)); }},
    {"Filter 5x5", [](CPicture& p) { return int32_t(p.Filter(kFive, 5, 3, 10)); }},
    {"Smooth", [](CPicture& p) { return int32_t(p.GaussianBlur(kSmoothRadius)); }},
    {"GaussianBlur 3", [](CPicture& p) { return int32_t(p.GaussianBlur(3.0f)); }},
    {"Histogram",
     [](CPicture& p) {
         // The counts are written into the picture's rows, so the comparison covers them.
         std::array<int32_t, 1024> counts{};
         const int32_t largest = p.Histogram(counts.data(), counts.data() + 256,
                                             counts.data() + 512, counts.data() + 768);
         CPicture out;
         out.Create(1366, 1, 24, PICTURE_TYPE_BMP);
         std::memcpy(out.GetBits(), counts.data(), sizeof counts);
         p.Transfer(out);
         return largest;
     }},
};

// The whole block: header, palette and every row with its padding.
std::vector<uint8_t> Bytes(const CPicture& p)
{
    return std::vector<uint8_t>(p.GetDib(), p.GetDib() + p.GetDibSize());
}

struct Outcome {
    int32_t result;
    std::vector<uint8_t> bytes;
};

Outcome RunWith(const Operation& op, const CPicture& source, int32_t bands)
{
    SetBandCount(bands);
    CPicture picture;
    picture.Copy(source, true);
    const int32_t result = op.run(picture);
    SetBandCount(0);
    return {result, Bytes(picture)};
}

struct Size {
    int w;
    int h;
};

// Tiny pictures, sizes whose rows no band count divides, more than one tile of 64 rows.
const Size kSizes[] = {{1, 1}, {3, 7}, {7, 3}, {67, 65}, {130, 129}};
// The large size, at the depths the camera and GrayScale give.
const Size kLarge{641, 479};

class BandsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetBandCount(0);
        SetBandThreads(BandThreads::Resident);
    }

    // Every operation on `source` with each band count against one band.
    void ExpectSameAsOneBand(const CPicture& source, const std::string& what,
                             std::initializer_list<int32_t> counts)
    {
        for (const Operation& op : kOperations) {
            const Outcome one = RunWith(op, source, 1);
            for (int32_t bands : counts) {
                const Outcome many = RunWith(op, source, bands);
                EXPECT_EQ(many.result, one.result) << op.name << ", " << what << ", " << bands;
                EXPECT_TRUE(many.bytes == one.bytes)
                    << op.name << ", " << what << ", " << bands << " bands";
            }
        }
    }
};

TEST_F(BandsTest, EveryOperationGivesTheBytesOfOneBand)
{
    for (const KindInfo& k : kKinds) {
        for (const Size& s : kSizes) {
            const auto source = MakeRandom(k, s.w, s.h, uint32_t(s.w * 1000 + s.h));
            ExpectSameAsOneBand(*source,
                                std::string(k.name) + " " + std::to_string(s.w) + "x"
                                    + std::to_string(s.h),
                                {2, 3, 7, 64});
        }
    }
}

TEST_F(BandsTest, LargePicturesGiveTheBytesOfOneBand)
{
    for (const KindInfo& k : kKinds) {
        if (k.kind != Kind::Gray8 && k.kind != Kind::Bits24)
            continue;
        const auto source = MakeRandom(k, kLarge.w, kLarge.h, 7);
        // 0: as many bands as the machine's cores and the picture's size give.
        ExpectSameAsOneBand(*source, k.name, {0, 2, 5});
    }
}

TEST_F(BandsTest, ThreadsStartedPerCallGiveTheBytesOfOneBand)
{
    SetBandThreads(BandThreads::PerCall);
    const auto source = MakeRandom(kKinds[4], 130, 129, 11);
    ExpectSameAsOneBand(*source, "24-bit 130x129", {3});
}

// Two threads at once: one gets the workers, the other runs its bands itself; both results
// are those of one band.
TEST_F(BandsTest, OperationsOnTwoThreadsAtOnce)
{
    const auto source = MakeRandom(kKinds[4], 200, 150, 5);
    CPicture expected;
    expected.Copy(*source, true);
    ASSERT_TRUE(ApplyKernel(expected, kSharpenKernel));
    const std::vector<uint8_t> want = Bytes(expected);
    SetBandCount(4);
    bool same[2] = {true, true};
    auto sharpen = [&](int i) {
        for (int round = 0; round < 20; ++round) {
            CPicture picture;
            picture.Copy(*source, true);
            same[i] = ApplyKernel(picture, kSharpenKernel) && same[i] && Bytes(picture) == want;
        }
    };
    std::thread other(sharpen, 1);
    sharpen(0);
    other.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

// An operation run inside a band (on the calling thread or a worker) runs its own bands.
TEST_F(BandsTest, OperationsInsideBands)
{
    const auto source = MakeRandom(kKinds[4], 90, 70, 3);
    CPicture expected;
    expected.Copy(*source, true);
    ASSERT_TRUE(ApplyKernel(expected, kSharpenKernel));
    const std::vector<uint8_t> want = Bytes(expected);
    SetBandCount(3);
    CPicture pictures[3];
    RunBands(PlanBands(3, 1), [&](int32_t band, int32_t, int32_t) {
        pictures[band].Copy(*source, true);
        ApplyKernel(pictures[band], kSharpenKernel);
    });
    for (const CPicture& p : pictures)
        EXPECT_TRUE(Bytes(p) == want);
}

TEST_F(BandsTest, PlansCoverEveryRowOnce)
{
    struct Case {
        int32_t rows, grain, minRows, forced, bands;
    };
    const Case cases[] = {
        {479, 1, 1, 7, 7},    // 68 or 69 rows each
        {479, 64, 1, 7, 7},   // whole tiles, the last band shorter
        {100, 64, 1, 7, 1},   // one whole tile and a part: one band
        {3, 1, 2, 7, 1},      // bands of at least 2 rows
        {1, 1, 1, 64, 1},
    };
    for (const Case& c : cases) {
        SetBandCount(c.forced);
        const BandPlan plan = PlanBands(c.rows, 1 << 20, c.grain, c.minRows);
        EXPECT_EQ(plan.count, c.bands) << c.rows << " rows";
        EXPECT_EQ(plan.First(0), 0);
        EXPECT_EQ(plan.End(plan.count - 1), c.rows);
        for (int32_t b = 0; b < plan.count; ++b) {
            EXPECT_LT(plan.First(b), plan.End(b));
            if (b + 1 < plan.count) {
                EXPECT_EQ(plan.End(b) % c.grain, 0);
            }
        }
    }
    SetBandCount(0);
    // A small picture stays one band.
    EXPECT_EQ(PlanBands(7, 21).count, 1);
}

} // namespace
