// Every circuit pedal record against a render stored before its solver was made faster: plucked notes
// through the engine at Standard with every knob at 7, the difference power 45 dB under the render's own.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"

#include "nq/test/MonoWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int length = 38 * block; // about a fifth of a second

// One 32-bit float WAV per record beside this source. To record them after an intended change of
// sound, run with NQ_RECORD_PEDAL_RENDERS=1 and commit the files.
juce::File renderFile (const std::string& id) { return juce::File (NQ_PEDAL_RENDERS_DIR).getChildFile (id + ".wav"); }

std::vector<float> render (const CircuitPedal& record, float knob = 0.7f, int factor = 2, bool reference = false,
                           int blocks = length / block)
{
    std::vector<float> knobs (record.knobs.size(), knob);
    CircuitPedalEngine engine;
    engine.setReferenceSolve (reference);
    EXPECT_TRUE (engine.prepare (record, rate, block, factor, knobs)) << record.id;
    auto samples = pluckedNotes (static_cast<double> (blocks * block) / rate, 0.5, rate);
    for (std::size_t start = 0; start < samples.size(); start += block)
        engine.render ({ samples.data() + start, static_cast<std::size_t> (block) }, knobs);
    return samples;
}

/** The power of the difference from the reference under the reference's own, in dB (-inf: the same). */
double differenceDb (const std::vector<float>& now, const std::vector<float>& reference)
{
    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < now.size(); ++i)
    {
        signal += static_cast<double> (reference[i]) * reference[i];
        difference += (static_cast<double> (now[i]) - reference[i]) * (static_cast<double> (now[i]) - reference[i]);
    }
    return signal > 0.0 ? 10.0 * std::log10 (difference / signal) : 0.0;
}
} // namespace

TEST (PedalReferenceRenders, TheFastSolveSoundsAsTheReferenceSolveAtEveryKnobEndAndQuality)
{
    // Each record's plucked notes with every knob at 0, 5 and 10, at Standard (x2) and High (x4),
    // through the engine as it plays and through the simulator solving as tightly as it can.
    constexpr int blocks = 24;
    for (const auto& id : allRecordIds())
    {
        const auto pedal = bundledCircuitPedal (id);
        ASSERT_TRUE (pedal.has_value()) << id;
        for (const int factor : { 2, 4 })
            for (const float knob : { 0.0f, 0.5f, 1.0f })
            {
                SCOPED_TRACE (id + " x" + std::to_string (factor) + " knobs " + std::to_string (knob));
                const auto now = render (*pedal, knob, factor, false, blocks);
                const auto reference = render (*pedal, knob, factor, true, blocks);
                ASSERT_TRUE (std::all_of (now.begin(), now.end(), [] (float x) { return std::isfinite (x); }));
                const double db = differenceDb (now, reference);
                std::printf ("%-18s x%d knobs %4.1f %8.1f dB\n", id.c_str(), factor, 10.0 * knob, db);
                EXPECT_LT (db, -45.0);
            }
    }
}

TEST (PedalReferenceRenders, StayWithinFortyFiveDecibelsOfTheStoredRenders)
{
    const bool record = juce::SystemStats::getEnvironmentVariable ("NQ_RECORD_PEDAL_RENDERS", {}) == "1";
    for (const auto& id : allRecordIds())
    {
        const auto pedal = bundledCircuitPedal (id);
        ASSERT_TRUE (pedal.has_value()) << id;
        const auto now = render (*pedal);
        const auto file = renderFile (id);
        if (record)
        {
            ASSERT_TRUE (nq::test::writeMonoWav (file, now, rate)) << file.getFullPathName();
            continue;
        }
        const auto reference = nq::test::readMonoWav (file, length);
        ASSERT_EQ (reference.size(), now.size()) << file.getFullPathName();
        double signal = 0.0, difference = 0.0;
        for (std::size_t i = 0; i < now.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (now[i])) << id << " at " << i;
            signal += static_cast<double> (reference[i]) * reference[i];
            difference += (static_cast<double> (now[i]) - reference[i]) * (static_cast<double> (now[i]) - reference[i]);
        }
        ASSERT_GT (signal, 0.0) << id << " stored a silent render";
        if (difference == 0.0)
        {
            std::printf ("%-18s identical\n", id.c_str());
            continue;
        }
        const double db = 10.0 * std::log10 (difference / signal);
        std::printf ("%-18s %8.1f dB\n", id.c_str(), db);
        EXPECT_LT (db, -45.0) << id;
    }
}
