// Replays the kept inputs of one fuzz target through the target itself, built into this test
// with the ordinary compiler and sanitizers: every file under tests/data/fuzz/<target>/ (inputs
// that once broke a parser or decoder, and hand-made ones for faults fixed since). The target
// aborts on a wrong result; the sanitizers stop on memory and undefined-behaviour faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

TEST(FuzzReplay, EveryKeptInputPasses)
{
    const fs::path folder = fs::path(LENSORA_TEST_DATA_DIR) / "fuzz" / LENSORA_FUZZ_TARGET;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no inputs kept in " << folder;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream in(input, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
    // The empty input, which libFuzzer always tries first.
    EXPECT_EQ(LLVMFuzzerTestOneInput(nullptr, 0), 0);
}

} // namespace
