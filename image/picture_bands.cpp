// Bands of rows over the processor cores; see picture_bands.h.
#include "image/picture_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Below this much work a band costs more to hand over than it saves.
constexpr size_t kMinBandBytes = 64 * 1024;
// Bands per core: a core that another program holds up leaves its later bands to the others.
constexpr int32_t kBandsPerCore = 4;

std::atomic<int32_t> g_bandCount{0};
std::atomic<BandThreads> g_bandThreads{BandThreads::Resident};

int32_t Cores()
{
    static const int32_t cores = int32_t(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
    return cores;
}

// One operation's bands: taken one at a time by the caller and the workers.
struct Job {
    const BandPlan* plan = nullptr;
    BandFunction function = nullptr;
    void* context = nullptr;
    int32_t next = 0;      // first band not yet taken
    int32_t finished = 0;  // bands done
};

// Worker threads that live as long as the program, started at the first banded operation. They
// are never stopped or joined: at exit they wait idle, and a child process made by fork, which
// has none of them, neither waits for them nor needs them (its bands all run on its own thread).
class ResidentWorkers {
public:
    // Runs the plan's bands with the workers' help; false (nothing run) when another thread's
    // operation has them or they cannot be started.
    bool Run(const BandPlan& plan, BandFunction function, void* context)
    {
        // A band that starts bands of its own runs them itself (the thread may hold `busy`).
        thread_local bool running = false;
        if (running)
            return false;
        std::unique_lock owner(busy, std::try_to_lock);
        if (!owner.owns_lock() || !Start())
            return false;
        running = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{running};
        Job current{&plan, function, context, 0, 0};
        std::unique_lock lock(mutex);
        job = &current;
        ++generation;
        wake.notify_all();
        TakeBands(lock, current);
        done.wait(lock, [&] { return current.finished == plan.count; });
        job = nullptr;
        return true;
    }

private:
    bool Start()
    {
        if (started)
            return !threads.empty();
        started = true;
        try {
            for (int32_t i = 1; i < Cores(); ++i)
                threads.emplace_back([this] { Serve(); });
        } catch (...) {
            // No threads to be had: whatever started serves alone.
        }
        return !threads.empty();
    }

    // Runs bands of `current` until none is left; `lock` holds `mutex` except while a band runs.
    void TakeBands(std::unique_lock<std::mutex>& lock, Job& current)
    {
        while (current.next < current.plan->count) {
            const int32_t band = current.next++;
            lock.unlock();
            current.function(current.context, band, current.plan->First(band),
                             current.plan->End(band));
            lock.lock();
            if (++current.finished == current.plan->count)
                done.notify_all();
        }
    }

    void Serve()
    {
        uint64_t seen = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return job && generation != seen; });
            seen = generation;
            TakeBands(lock, *job);
        }
    }

    std::mutex busy;  // held by the thread whose operation uses the workers
    bool started = false;
    std::vector<std::thread> threads;

    std::mutex mutex;  // guards everything below and the current job's counters
    std::condition_variable wake;
    std::condition_variable done;
    Job* job = nullptr;
    uint64_t generation = 0;
};

// Null when there was no memory for them.
ResidentWorkers* Workers()
{
    static ResidentWorkers* workers = new (std::nothrow) ResidentWorkers;
    return workers;
}

// Bands 1 .. count - 1 on threads of their own, band 0 on the caller's; false when not even
// one thread could be started (then nothing has run).
bool RunOnNewThreads(const BandPlan& plan, BandFunction function, void* context)
{
    std::vector<std::jthread> threads;
    int32_t band = 1;
    try {
        threads.reserve(size_t(plan.count - 1));
        for (; band < plan.count; ++band)
            threads.emplace_back([=, &plan] {
                function(context, band, plan.First(band), plan.End(band));
            });
    } catch (...) {
        if (band == 1)
            return false;
    }
    // Bands whose thread did not start run here.
    for (int32_t b = band; b < plan.count; ++b)
        function(context, b, plan.First(b), plan.End(b));
    function(context, 0, plan.First(0), plan.End(0));
    return true;
}

} // namespace

int32_t BandPlan::First(int32_t band) const
{
    const int64_t units = (int64_t(rows) + grain - 1) / grain;
    const int64_t row = units * band / count * grain;
    return int32_t(std::min<int64_t>(row, rows));
}

BandPlan PlanBands(int32_t rows, size_t rowBytes, int32_t grain, int32_t minRows)
{
    BandPlan plan;
    plan.rows = std::max(rows, 0);
    plan.grain = std::max(grain, 1);
    const int32_t smallest = std::max(plan.grain, std::max(minRows, 1));
    const int32_t most = std::max(1, plan.rows / smallest);
    int32_t count = g_bandCount.load(std::memory_order_relaxed);
    if (count <= 0) {
        const size_t work = size_t(plan.rows) * rowBytes;
        const size_t bySize = std::max<size_t>(1, work / kMinBandBytes);
        count = Cores() == 1 ? 1 : int32_t(std::min<size_t>(size_t(Cores() * kBandsPerCore), bySize));
    }
    plan.count = std::clamp(count, 1, most);
    return plan;
}

void RunBandFunction(const BandPlan& plan, BandFunction function, void* context)
{
    if (plan.count > 1) {
        if (g_bandThreads.load(std::memory_order_relaxed) == BandThreads::PerCall) {
            if (RunOnNewThreads(plan, function, context))
                return;
        } else if (ResidentWorkers* workers = Workers();
                   workers && workers->Run(plan, function, context)) {
            return;
        }
    }
    for (int32_t band = 0; band < plan.count; ++band)
        function(context, band, plan.First(band), plan.End(band));
}

void SetBandCount(int32_t count)
{
    g_bandCount.store(std::max(count, 0), std::memory_order_relaxed);
}

int32_t GetBandCount()
{
    return g_bandCount.load(std::memory_order_relaxed);
}

void SetBandThreads(BandThreads threads)
{
    g_bandThreads.store(threads, std::memory_order_relaxed);
}
