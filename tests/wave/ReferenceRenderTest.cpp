#include "tool/ReferenceRenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
std::vector<float> stored (const std::string& file)
{
    const std::filesystem::path path = std::filesystem::path (NQ_WAVE_REFERENCE_DIR) / file;
    std::ifstream in (path, std::ios::binary);
    std::vector<float> samples (std::filesystem::is_regular_file (path) ? std::filesystem::file_size (path) / sizeof (float) : 0);
    in.read (reinterpret_cast<char*> (samples.data()), static_cast<std::streamsize> (samples.size() * sizeof (float)));
    return samples;
}

TEST (ReferenceRenders, TheEngineStillRendersTheStoredSounds)
{
    const auto original = nq::wave::engine::activeKernelPath();
    for (const auto& r : nq::test::wave::references())
    {
        const auto expected = stored (r.file);
        const auto actual = nq::test::wave::render (r);
        ASSERT_EQ (actual.size(), expected.size()) << r.file;
        float worst = 0.0f, peak = 0.0f;
        for (std::size_t i = 0; i < actual.size(); ++i)
        {
            worst = std::max (worst, std::abs (actual[i] - expected[i]));
            peak = std::max (peak, std::abs (expected[i]));
        }
        EXPECT_LE (worst, 1.0e-6f) << r.file;
        EXPECT_GT (peak, 0.01f) << r.file;
    }
    nq::wave::engine::forceKernelPath (original);
}
} // namespace
