/*
 * Renders each reference sound with the current engine and compares it with a stored file of raw
 * floats. The difference is measured relative to the power of the stored sound, so loud and quiet
 * references are held to the same standard. The active kernel path is noted first and put back at
 * the end.
 */
#include "tool/ReferenceRenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
// A missing file gives an empty vector, which then fails the size check.
std::vector<float> stored (const std::string& file)
{
    const std::filesystem::path path = std::filesystem::path (NQ_WAVE_REFERENCE_DIR) / file;
    std::ifstream in (path, std::ios::binary);
    std::vector<float> samples (
        std::filesystem::is_regular_file (path) ? std::filesystem::file_size (path) / sizeof (float) : 0);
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
        // A faster engine may land elsewhere within the filter's Newton tolerance: each render stays within
        // -45 dB of its file (difference power over reference power).
        double difference = 0.0, power = 0.0;
        float peak = 0.0f;
        for (std::size_t i = 0; i < actual.size(); ++i)
        {
            const double d = static_cast<double> (actual[i]) - expected[i];
            difference += d * d;
            power += static_cast<double> (expected[i]) * expected[i];
            peak = std::max (peak, std::abs (expected[i]));
        }
        // The floors keep the logarithm finite: with no difference and a power of 100 the result
        // is -320 dB.
        const double db = 10.0 * std::log10 (std::max (difference, 1.0e-30) / std::max (power, 1.0e-30));
        EXPECT_LE (db, -45.0) << r.file;
        EXPECT_GT (peak, 0.01f) << r.file;
        std::printf ("%s: %.1f dB\n", r.file.c_str(), db);
    }
    nq::wave::engine::forceKernelPath (original);
}
} // namespace
