#include "AmpTestHost.h"

#include "nq/test/MonoWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

using nq::ampsim::test::AmpTestHost;
using nq::ampsim::test::processBlock;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int length = 47 * block; // a quarter of a second

// The stored renders beside this source, one 32-bit float WAV per case. To record them after an intended
// change of sound, run with NQ_RECORD_AMP_RENDERS=1 and commit the files.
juce::File renderFile (const juce::String& name)
{
    return juce::File (NQ_AMP_RENDERS_DIR).getChildFile (name + ".wav");
}

/** Plucked notes with their overtones and a little noise, a new one every sixteenth of a second. */
std::vector<float> guitarLike (float level)
{
    std::vector<float> out ((std::size_t)length);
    std::uint32_t state = 99u;
    const double notes[] = { 82.4, 146.8, 196.0, 329.6 };
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double t = std::fmod ((double)i / rate, 0.0625);
        const double f = notes[(i / 3000) % 4];
        double s = 0.0;
        for (int h = 1; h <= 6; ++h)
            s += std::sin (2.0 * juce::MathConstants<double>::pi * f * h * t) / (h * h);
        out[i] = (float)(level * (s * std::exp (-12.0 * t) + 0.01 * ((double)(state >> 8) / 8388608.0 - 1.0)));
    }
    return out;
}

struct Case
{
    const char* name;
    int model, channel;
    float gain, master, level;
};

std::vector<float> render (const Case& c)
{
    AmpTestHost host;
    if (c.model >= 0)
        host.raw ("amp.model") = (float)c.model;
    host.raw ("amp.channel") = (float)c.channel;
    host.raw ("amp.gain") = c.gain;
    host.raw ("amp.master") = c.master;
    host.amp().prepare (rate, block);
    auto samples = guitarLike (c.level);
    for (int start = 0; start < length; start += block)
    {
        std::vector<float> part (samples.begin() + start, samples.begin() + start + block);
        processBlock (host.amp(), part);
        std::copy (part.begin(), part.end(), samples.begin() + start);
    }
    return samples;
}

} // namespace

// The amp's sound against renders stored before its computation was made faster: the difference
// power stays 45 dB under the render's own.
TEST (AmpReferenceRenders, StayWithinFortyFiveDecibelsOfTheStoredRenders)
{
    const bool record = juce::SystemStats::getEnvironmentVariable ("NQ_RECORD_AMP_RENDERS", {}) == "1";
    const Case cases[] = {
        { "default", -1, 0, 5.0f, 5.0f, 0.3f },        { "plexi-crunch", 14, 0, 7.0f, 6.0f, 0.5f },
        { "british-metal", 20, 1, 8.0f, 5.0f, 0.5f },  { "modern-metal", 23, 2, 8.0f, 5.5f, 0.5f },
        { "jazz-clean-hot", 12, 0, 4.0f, 8.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto now = render (c);
        const auto file = renderFile (c.name);
        if (record)
        {
            ASSERT_TRUE (nq::test::writeMonoWav (file, now, rate)) << file.getFullPathName();
            continue;
        }
        const auto reference = nq::test::readMonoWav (file, length);
        ASSERT_EQ (reference.size(), now.size()) << c.name << ": " << file.getFullPathName();
        double power = 0.0, difference = 0.0;
        for (std::size_t i = 0; i < now.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (now[i])) << c.name;
            power += (double)reference[i] * reference[i];
            difference += ((double)now[i] - reference[i]) * ((double)now[i] - reference[i]);
        }
        ASSERT_GT (power, 1e-6 * (double)now.size()) << c.name << " renders silence";
        const double db = 10.0 * std::log10 (std::max (difference, 1e-30) / power);
        EXPECT_LT (db, -45.0) << c.name;
        std::printf ("%-16s difference %.1f dB\n", c.name, db);
    }
    if (record)
        GTEST_SKIP() << "recorded the renders";
}
