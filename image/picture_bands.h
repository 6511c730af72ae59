// The picture operations split a picture into bands of whole rows and work on the bands at
// the same time on the processor cores. Every band computes exactly what one pass over the
// whole picture computes for its rows, so the result does not depend on how many bands there
// are. Band 0 runs on the calling thread; the others on resident worker threads (or, on
// request, on threads started for the call). An operation that finds the workers busy with
// another thread's operation runs all of its bands itself, one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Rows first .. end - 1 of `rows`, split into `count` bands that start at multiples of
// `grain` rows (the last band takes what is left).
struct BandPlan {
    int32_t rows = 0;
    int32_t grain = 1;
    int32_t count = 1;
    int32_t First(int32_t band) const;
    int32_t End(int32_t band) const { return First(band + 1); }
};

// Plans `rows` rows of `rowBytes` bytes of work each: a few bands per core of the machine
// (one on a single core), none smaller than `minRows` rows (and `grain`) or 64 KiB of work, so
// that a small picture stays one band.
BandPlan PlanBands(int32_t rows, size_t rowBytes, int32_t grain = 1, int32_t minRows = 1);

// Runs work(band, first, end) for every band of the plan and returns when all have finished.
template <class Work>
void RunBands(const BandPlan& plan, Work&& work);

// --- for tests and benchmarks ---------------------------------------------------------------

// 0 (the default): PlanBands chooses by the cores and the picture's size. n > 0: every plan has
// n bands, however small the picture, as far as its rows (by grain and minRows) allow.
void SetBandCount(int32_t count);
int32_t GetBandCount();

// Where the bands other than band 0 run.
enum class BandThreads { Resident, PerCall };
void SetBandThreads(BandThreads threads);

// --- implementation -------------------------------------------------------------------------

using BandFunction = void (*)(void* context, int32_t band, int32_t first, int32_t end);
void RunBandFunction(const BandPlan& plan, BandFunction function, void* context);

template <class Work>
void RunBands(const BandPlan& plan, Work&& work)
{
    using Callable = std::remove_reference_t<Work>;
    RunBandFunction(
        plan,
        [](void* context, int32_t band, int32_t first, int32_t end) {
            (*static_cast<Callable*>(context))(band, first, end);
        },
        const_cast<void*>(static_cast<const void*>(&work)));
}
