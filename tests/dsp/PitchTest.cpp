/*
 * Tests pitch detection from the single-frame estimate, through the streaming tracker that lowers
 * the rate and analyses hop by hop, to the detector that names a note and its cents, and then the
 * Fourier transform. The estimator writes to a work buffer supplied by the caller, whose size
 * limits the longest lag and so the lowest pitch. A frequency of 0 stands for no pitch, while the
 * detector returns an empty optional instead. The tracker keeps state between calls and needs
 * prepare first, then reset between unrelated signals.
 */
#include "nq/dsp/analysis/Fft.h"
#include "nq/dsp/analysis/PitchDetector.h"
#include "nq/dsp/analysis/PitchEstimate.h"
#include "nq/dsp/analysis/PitchTracker.h"
#include "nq/dsp/generators/SignalGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace nq::dsp::analysis;

namespace
{
std::vector<float> sine (std::size_t n, double hz, double rate, float amplitude = 0.5f)
{
    std::vector<float> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return x;
}

std::vector<float> noise (std::size_t n)
{
    nq::dsp::generators::SignalGenerator gen;
    std::vector<float> x (n);
    for (auto& v : x)
        v = gen.nextWhite();
    return x;
}
} // namespace

TEST (EstimatePitch, FindsTheSineWithClarityNearOne)
{
    for (const double hz : { 82.4, 440.0, 1000.0 })
    {
        const auto frame = sine (2048, hz, 24000.0);
        // The longest lag for 27 Hz at 24 kHz is 24000 / 27 = 888 samples, and 8 entries are added
        // as a margin.
        std::vector<float> work (24000 / 27 + 8);
        const auto result = estimatePitch (frame, 24000.0, 27.0, 2000.0, work, 0.8f);
        EXPECT_NEAR (result.frequencyHz, hz, hz * 0.002) << hz;
        EXPECT_GT (result.clarity, 0.95f) << hz;
    }
}

TEST (EstimatePitch, SilenceNoiseAndTooSmallBuffersGiveNoPitch)
{
    std::vector<float> work (900);
    const std::vector<float> quiet (2048, 0.00005f);
    const auto silent = estimatePitch (quiet, 24000.0, 27.0, 2000.0, work, 0.8f);
    EXPECT_EQ (silent.frequencyHz, 0.0f);
    EXPECT_EQ (silent.clarity, 0.0f);

    const auto n = noise (2048);
    // For noise the best clarity found is still reported, but below the threshold of 0.8 the
    // frequency stays 0. Only the quiet frame above returns 0 for both.
    const auto noisy = estimatePitch (n, 24000.0, 27.0, 2000.0, work, 0.8f);
    EXPECT_EQ (noisy.frequencyHz, 0.0f);
    EXPECT_GT (noisy.clarity, 0.0f);
    EXPECT_LT (noisy.clarity, 0.8f);

    // minLag 12 and a work buffer of 14 give maxLag 12: no range left.
    std::vector<float> tiny (14);
    const auto frame = sine (2048, 440.0, 24000.0);
    EXPECT_EQ (estimatePitch (frame, 24000.0, 27.0, 2000.0, tiny, 0.8f).frequencyHz, 0.0f);
    EXPECT_EQ (estimatePitch ({}, 24000.0, 27.0, 2000.0, work, 0.8f).frequencyHz, 0.0f);
}

TEST (EstimatePitch, StrongFundamentalWinsOverAHigherPeakAtTwiceThePeriod)
{
    // A fundamental with a weaker octave partial: the period peak comes first.
    std::vector<float> frame (2048);
    // At lag 120 both partials repeat. At lag 60 the 400 Hz partial repeats while the stronger 200
    // Hz one is inverted, so there is no peak. Lag 240 matches as well as 120 does, and choosing
    // it would give 100 Hz.
    for (std::size_t i = 0; i < frame.size(); ++i)
    {
        const double t = static_cast<double> (i) / 24000.0;
        frame[i] = static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * 200.0 * t) +
                                       0.3 * std::sin (2.0 * std::numbers::pi * 400.0 * t));
    }
    std::vector<float> work (900);
    EXPECT_NEAR (estimatePitch (frame, 24000.0, 27.0, 2000.0, work, 0.8f).frequencyHz, 200.0f, 0.5f);
}

// The parameter is the input sample rate in hertz.
class PitchTrackerRates : public ::testing::TestWithParam<double>
{
};

TEST_P (PitchTrackerRates, TracksFromTwentySevenHertzToTwoKilohertz)
{
    const double rate = GetParam();
    PitchTracker tracker;
    tracker.prepare (rate);
    // Analysis near 24 kHz at every rate keeps 27 Hz within half the window.
    EXPECT_LE (tracker.getAnalysisRate(), 27594.0);
    EXPECT_GE (tracker.getAnalysisRate(), 22050.0);
    for (const double hz : { 30.0, 110.0, 440.0, 1500.0 })
    {
        // Clears the samples and the result of the previous tone, which would otherwise mix into
        // the first windows of the next.
        tracker.reset();
        // Half a second at each rate holds 15 periods even of the 30 Hz tone.
        const auto x = sine (static_cast<std::size_t> (rate * 0.5), hz, rate);
        tracker.process (x);
        EXPECT_NEAR (tracker.getFrequencyHz(), hz, hz * 0.005) << rate << " Hz " << hz;
        EXPECT_GT (tracker.getClarity(), 0.9f) << rate << " Hz " << hz;
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, PitchTrackerRates, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

TEST (PitchTracker, DecimationKeepsTheHalfRateUpToFortyEightKilohertz)
{
    struct Case
    {
        double rate;
        int decimation;
    };
    // The factor doubles with the rate, so 48, 96 and 192 kHz are all analysed at 24 kHz. It stops
    // at 8: 384 kHz is analysed at 48 kHz.
    for (const auto c : { Case { 44100.0, 2 }, Case { 48000.0, 2 }, Case { 88200.0, 4 }, Case { 96000.0, 4 },
                          Case { 176400.0, 8 }, Case { 192000.0, 8 }, Case { 384000.0, 8 } })
    {
        PitchTracker tracker;
        tracker.prepare (c.rate);
        EXPECT_EQ (tracker.getDecimation(), c.decimation) << c.rate;
        EXPECT_DOUBLE_EQ (tracker.getAnalysisRate(), c.rate / c.decimation) << c.rate;
    }
}

TEST (PitchTracker, FirstAnalysisComesAfterTheFirstHop)
{
    PitchTracker tracker;
    tracker.prepare (48000.0);
    const auto x = sine (1024, 440.0, 48000.0);
    // The first sample is kept, then every second: the 512th kept sample is
    // input sample 1023.
    tracker.process (std::span<const float> (x).first (1022));
    // Indices 0 to 1021 contain 511 even ones, so the hop of 512 kept samples is still one short
    // and nothing has been analysed.
    EXPECT_EQ (tracker.getFrequencyHz(), 0.0f);
    // Index 1022 is the 512th kept sample. One sample on its own is enough to trigger the
    // analysis, because the hop count carries over between calls.
    tracker.process (std::span<const float> (x).subspan (1022, 1));
    EXPECT_GT (tracker.getClarity(), 0.0f);
    tracker.reset();
    EXPECT_EQ (tracker.getFrequencyHz(), 0.0f);
    EXPECT_EQ (tracker.getClarity(), 0.0f);
}

TEST (PitchDetector, FindsTheNoteAndItsCents)
{
    PitchDetector detector;
    detector.prepare (48000.0, 4096, 30.0, 1200.0);
    // The lags are the rate over the frequency limits: 48000 / 30 = 1600 and 48000 / 1200 = 40.
    EXPECT_EQ (detector.getLongestLag(), 1600u);
    EXPECT_EQ (detector.getShortestLag(), 40u);
    struct Case
    {
        double hz;
        int note;
        float cents;
    };
    // Cents are measured from the nearest equal-tempered note: 450 Hz is 1200 * log2(450 / 440),
    // about 38.9 cents above note 69.
    for (const auto c :
         { Case { 440.0, 69, 0.0f }, Case { 82.41, 40, 0.0f }, Case { 450.0, 69, 38.91f }, Case { 196.0, 55, 0.0f } })
    {
        const auto x = sine (4096, c.hz, 48000.0);
        const auto pitch = detector.detect (x);
        ASSERT_TRUE (pitch.has_value()) << c.hz;
        EXPECT_NEAR (pitch->frequencyHz, c.hz, c.hz * 0.001) << c.hz;
        EXPECT_EQ (pitch->note, c.note) << c.hz;
        EXPECT_NEAR (pitch->cents, c.cents, 2.0f) << c.hz;
    }
    const std::vector<float> quiet (4096, 0.001f);
    EXPECT_FALSE (detector.detect (quiet).has_value());
    EXPECT_FALSE (detector.detect (std::span<const float> (quiet).first (100)).has_value());
}

TEST (Pitch, FromFrequencyRoundsHalvesAwayFromZero)
{
    const auto a = Pitch::fromFrequency (440.0f);
    EXPECT_EQ (a.note, 69);
    EXPECT_NEAR (a.cents, 0.0f, 1.0e-3f);
    const auto sharp = Pitch::fromFrequency (440.0f * std::pow (2.0f, 0.4f / 12.0f));
    EXPECT_EQ (sharp.note, 69);
    EXPECT_NEAR (sharp.cents, 40.0f, 0.01f);
    // 0.6 semitones below 69 is 68.4, so the nearest note is 68 and the remainder is +40 cents,
    // not -60 from 69.
    const auto flat = Pitch::fromFrequency (440.0f * std::pow (2.0f, -0.6f / 12.0f));
    EXPECT_EQ (flat.note, 68);
    EXPECT_NEAR (flat.cents, 40.0f, 0.01f);
}

TEST (Fft, ForwardMatchesTheDefinitionAndInverseRestores)
{
    for (const std::size_t n : { 8u, 64u, 2048u })
    {
        Fft fft (n);
        std::vector<std::complex<double>> x (n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = { std::sin (0.3 * static_cast<double> (i)) + 0.1 * static_cast<double> (i % 5),
                     std::cos (0.7 * static_cast<double> (i)) };
        auto spectrum = x;
        fft.forward (spectrum);
        // Bin 0, the first bin, the middle one and the last are compared with the direct sum; all
        // bins at size 2048 would cost n squared steps.
        for (const std::size_t k : { std::size_t { 0 }, std::size_t { 1 }, n / 2, n - 1 })
        {
            std::complex<double> expected;
            // k * i is reduced modulo n before the conversion, which keeps the angle within one
            // turn and its rounding error small. The result is the same because the exponential
            // repeats every n.
            for (std::size_t i = 0; i < n; ++i)
                expected += x[i] * std::polar (1.0, -2.0 * std::numbers::pi * static_cast<double> (k * i % n) /
                                                        static_cast<double> (n));
            EXPECT_NEAR (std::abs (spectrum[k] - expected), 0.0, 1.0e-9 * static_cast<double> (n)) << n << "/" << k;
        }
        // The input comes back without further scaling, so the inverse includes the division by n.
        fft.inverse (spectrum);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR (std::abs (spectrum[i] - x[i]), 0.0, 1.0e-12 * static_cast<double> (n));
    }
}

TEST (Fft, SineOfOneHarmonicLandsInItsBinAndWrongSizesAreIgnored)
{
    Fft fft (4096);
    std::vector<std::complex<double>> x (4096);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::sin (2.0 * std::numbers::pi * 3.0 * static_cast<double> (i) / 4096.0);
    fft.forward (x);
    // Three whole cycles fit the frame, so nothing leaks into other bins. Amplitude 0.5 gives 0.5
    // * 4096 / 2 = 1024 in bin 3, and doubling and dividing by 4096 restores 0.5.
    EXPECT_NEAR (2.0 * std::abs (x[3]) / 4096.0, 0.5, 1.0e-9);
    // A sine has a negative imaginary part under the exp(-i...) convention; the opposite sign in
    // the transform would turn it positive.
    EXPECT_LT (x[3].imag(), 0.0);
    EXPECT_NEAR (std::abs (x[4]), 0.0, 1.0e-9);
    // 100 values do not match the size of 4096, so the data must stay as it was. A transform of
    // constant ones would have left bin 5 at zero, not 1.
    std::vector<std::complex<double>> wrong (100, { 1.0, 0.0 });
    fft.forward (wrong);
    EXPECT_EQ (wrong[5], std::complex<double> (1.0, 0.0));
}
