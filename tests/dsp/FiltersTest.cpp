/*
 * Runs short signals through fresh filter objects and compares the output with an identically
 * treated twin, a known decibel value or a recursion worked by hand. Limits are proved by
 * equality: a setting beyond the limit must give the same bits as the limit itself, which works
 * because both runs start from cleared state. Responses are taken from the settled half of a tone
 * or from an impulse response. Where a filter needs a sample rate, it gets it before its cutoff or
 * crossovers, as the upper limits are fractions of that rate.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/filters/AutoFilter.h"
#include "nq/dsp/filters/BandSplitter.h"
#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/BiquadDesign.h"
#include "nq/dsp/filters/OnePole.h"
#include "nq/dsp/filters/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nq::dsp::filters;
namespace sig = nq::test::signals;

// Each call builds its own filter, so no state passes from one run to the next and two results can
// be compared bit for bit. The input is copied first because process works in place.
std::vector<float> runSvf (double hz, float resonance, StateVariableFilter::Mode mode, const std::vector<float>& in,
                           double sampleRate = 48000.0)
{
    StateVariableFilter f;
    f.prepare (sampleRate);
    f.setMode (mode);
    f.setCutoff (hz, resonance);
    auto out = in;
    f.process (out);
    return out;
}

TEST (StateVariableFilter, CutoffAndResonanceAreHeldInTheirRanges)
{
    const auto input = sig::noise (2048);
    using M = StateVariableFilter::Mode;
    // 10 Hz is held at 20 Hz and 30 kHz at 0.45 of the rate: 0.45 * 48000 = 21600 Hz.
    EXPECT_EQ (runSvf (10.0, 0.3f, M::lowPass, input), runSvf (20.0, 0.3f, M::lowPass, input));
    EXPECT_EQ (runSvf (30000.0, 0.3f, M::highPass, input), runSvf (21600.0, 0.3f, M::highPass, input));
    // Resonance stops at 0.98, short of the 1.0 where the damping 2 * (1 - resonance) would reach
    // zero and the filter would ring without end. Below zero it is held at 0.
    EXPECT_EQ (runSvf (1000.0, 1.0f, M::bandPass, input), runSvf (1000.0, 0.98f, M::bandPass, input));
    EXPECT_EQ (runSvf (1000.0, -1.0f, M::bandPass, input), runSvf (1000.0, 0.0f, M::bandPass, input));
    // A mode value outside the enum must fall back to low-pass.
    EXPECT_EQ (runSvf (1000.0, 0.3f, static_cast<M> (7), input), runSvf (1000.0, 0.3f, M::lowPass, input));
}

TEST (StateVariableFilter, OutputsHaveTheirResponses)
{
    struct Case
    {
        StateVariableFilter::Mode mode;
        double toneHz;
        // Settled level relative to the input tone. The band-pass passes 1 / damping = 0.707 at
        // its cutoff, hence -3.01 there as well.
        double expectedDb;
    };
    using M = StateVariableFilter::Mode;
    // Cutoff 1 kHz, damping sqrt 2 (a Butterworth pair): -3 dB at the cutoff.
    const Case cases[] = { { M::lowPass, 100.0, 0.0 },
                           { M::lowPass, 1000.0, -3.01 },
                           { M::highPass, 10000.0, 0.0 },
                           { M::highPass, 1000.0, -3.01 },
                           { M::bandPass, 1000.0, -3.01 } };
    // Solves damping = 2 * (1 - resonance) for a damping of sqrt 2, which gives about 0.293.
    const float resonance = 1.0f - std::sqrt (2.0f) / 2.0f;
    for (const auto& c : cases)
    {
        const auto out = runSvf (1000.0, resonance, c.mode, sig::sine (c.toneHz, 48000.0, 48000));
        // The first half second is left out as transient. The 24000 samples that remain hold whole
        // cycles of each tone (50 of them at 100 Hz), so the rms has no error from a cut cycle,
        // and sqrt 2 turns it into the peak, 0 dB for a unit sine.
        const double level = sig::toDb (sig::rms (std::span (out).subspan (24000)) * std::sqrt (2.0));
        EXPECT_NEAR (level, c.expectedDb, 0.05) << c.toneHz;
    }
    // A decade above, the second-order slope has taken at least 40 dB off.
    const auto far = runSvf (1000.0, resonance, M::lowPass, sig::sine (10000.0, 48000.0, 48000));
    EXPECT_LT (sig::toDb (sig::rms (std::span (far).subspan (24000)) * std::sqrt (2.0)), -40.0);
}

TEST (OnePole, CutoffIsHeldAndTheOutputsAreComplementary)
{
    OnePole a, b;
    // The rate must be in place before setCutoff, because the upper limit of 0.49 of the rate
    // depends on it.
    a.sampleRate = b.sampleRate = 48000.0;
    a.setCutoff (0.0);
    b.setCutoff (1.0);
    // Comparing the coefficient g is enough to show that 0 Hz was held at 1 Hz, and below that 40
    // kHz at 23520 Hz.
    EXPECT_EQ (a.g, b.g);
    a.setCutoff (40000.0);
    b.setCutoff (0.49 * 48000.0);
    EXPECT_EQ (a.g, b.g);

    OnePole lp, hp;
    lp.sampleRate = hp.sampleRate = 48000.0;
    hp.mode = OnePole::highPass;
    lp.setCutoff (500.0);
    hp.setCutoff (500.0);
    // Both filters must see every sample once and in step, since the sum gives back the input only
    // while their states are equal.
    for (const float x : sig::noise (256))
        ASSERT_NEAR (lp.processSample (x) + hp.processSample (x), x, 1.0e-6f);
}

TEST (Biquad, RunsTheTransposedDirectFormAndResetsItsState)
{
    Biquad<float> q;
    // The order is b0, b1, b2, a1, a2, and the a terms are subtracted, so an a1 of -0.5 feeds back
    // +0.5 times the last output.
    q.setCoefficients ({ 0.5f, 0.25f, 0.125f, -0.5f, 0.25f });
    // y0 = 0.5; y1 = 0.25 + 0.5*0.5 = 0.5; y2 = 0.125 + 0.5*0.5 - 0.25*0.5 = 0.25.
    EXPECT_FLOAT_EQ (q.processSample (1.0f), 0.5f);
    // With zero at the input, this value and the next come from the two stored states alone.
    EXPECT_FLOAT_EQ (q.processSample (0.0f), 0.5f);
    EXPECT_FLOAT_EQ (q.processSample (0.0f), 0.25f);
    q.reset();
    EXPECT_FLOAT_EQ (q.processSample (0.0f), 0.0f);
}

TEST (Biquad, CascadedPairsEqualSectionBySectionRunsToTheBit)
{
    // Four different sections, so a coefficient or state mixed up between them shows; the
    // second run starts from the states the first left. Unequal spans take the plain form.
    const Biquad<float>::Coefficients sections[4] { { 0.9f, -1.7f, 0.85f, -1.8f, 0.82f },
                                                    { 0.7f, 0.2f, -0.1f, -0.4f, 0.3f },
                                                    { 1.2f, -0.5f, 0.3f, -0.9f, 0.25f },
                                                    { 0.4f, 0.35f, 0.05f, 0.1f, -0.2f } };
    for (const std::size_t otherLength : { std::size_t (32), std::size_t (20) })
    {
        // Both arrays get equal coefficients and equal input, so a difference can only come from
        // the way the sections are run.
        Biquad<float> fused[4], plain[4];
        for (int k = 0; k < 4; ++k)
            fused[k].setCoefficients (sections[k]), plain[k].setCoefficients (sections[k]);
        auto a = sig::noise (32), b = sig::noise (32, 0.5f, 9);
        // 32 keeps the spans equal, 20 cuts the last twelve samples of b.
        b.resize (otherLength);
        auto plainA = a, plainB = b;
        for (int run = 0; run < 2; ++run)
        {
            // Signal a passes sections 0 and then 2, signal b passes 1 and then 3. The two
            // processPair calls below do the same in two passes over the data, so the order of the
            // sections within each signal has to match.
            Biquad<float>::processCascadedPair (fused[0], fused[2], std::span (a), fused[1], fused[3], std::span (b));
            Biquad<float>::processPair (plain[0], std::span (plainA), plain[1], std::span (plainB));
            Biquad<float>::processPair (plain[2], std::span (plainA), plain[3], std::span (plainB));
            // Exact equality is asked for, not a tolerance: fusing the passes may change when a
            // section runs, but not its arithmetic.
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ (a[i], plainA[i]) << run << " " << i;
            for (std::size_t i = 0; i < b.size(); ++i)
                ASSERT_EQ (b[i], plainB[i]) << run << " " << i;
        }
    }
}

TEST (BiquadDesign, ResponsesMatchTheirKindAtTheCentre)
{
    struct Case
    {
        FilterType type;
        double gainDb;
        // A shelf has half of its gain in dB at the centre, so +6 expects 3. The notch's -120 is a
        // marker for "no signal" and is tested as a bound below.
        double expectedDb;
    };
    const Case cases[] = { { FilterType::lowPass, 0.0, -3.01 }, { FilterType::highPass, 0.0, -3.01 },
                           { FilterType::bandPass, 0.0, 0.0 },  { FilterType::peak, 6.0, 6.0 },
                           { FilterType::lowShelf, 6.0, 3.0 },  { FilterType::highShelf, -6.0, -3.0 },
                           { FilterType::allPass, 0.0, 0.0 },   { FilterType::notch, 0.0, -120.0 } };
    for (const auto& c : cases)
    {
        // A Q of 1 / sqrt 2 puts the low-pass and high-pass at -3.01 dB at the centre.
        const auto k = designBiquad (c.type, 48000.0, 1000.0, 0.7071067811865476, c.gainDb);
        const double db = magnitudeDb (k, 1000.0, 48000.0);
        if (c.expectedDb <= -120.0)
            EXPECT_LT (db, -100.0);
        else
            EXPECT_NEAR (db, c.expectedDb, 0.02) << static_cast<int> (c.type);
    }
}

// Gives the impulse response of all bands added together. The sum takes four entries whatever the
// number of crossovers, so entries past the last band must add nothing for the flatness checks to
// hold.
std::vector<float> splitterSumResponse (std::span<const float> crossovers, std::size_t length)
{
    BandSplitter s;
    s.prepare (48000.0);
    s.setCrossovers (crossovers);
    std::vector<float> out (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto bands = s.processSample (i == 0 ? 1.0f : 0.0f);
        out[i] = bands[0] + bands[1] + bands[2] + bands[3];
    }
    return out;
}

TEST (BandSplitter, BandsSumToAFlatResponse)
{
    const std::vector<std::vector<float>> layouts { { 1000.0f }, { 200.0f, 3000.0f }, { 120.0f, 1000.0f, 6000.0f } };
    for (const auto& layout : layouts)
    {
        const auto h = splitterSumResponse (layout, 16384);
        // Steps of a quarter give 31 frequencies from 20 Hz to about 16.2 kHz. Only the magnitude
        // is checked: the sum may still shift the phase.
        for (double hz = 20.0; hz < 20000.0; hz *= 1.25)
            EXPECT_NEAR (sig::responseDb (h, hz, 48000.0), 0.0, 0.02) << layout.size() << " crossovers at " << hz;
    }
}

TEST (BandSplitter, CrossoversAreKeptApartAndInRange)
{
    const float close[] = { 1000.0f, 1020.0f };
    const float apart[] = { 1000.0f, 1050.0f };
    // The upper crossover is moved to at least 1.05 times the lower one: 1000 * 1.05 = 1050, so
    // 1020 ends up there.
    EXPECT_EQ (splitterSumResponse (close, 512), splitterSumResponse (apart, 512));

    const float tooMany[] = { 100.0f, 1000.0f, 5000.0f, 9000.0f, 12000.0f };
    BandSplitter s;
    s.prepare (48000.0);
    EXPECT_EQ (s.getNumBands(), 2u);
    s.setCrossovers (tooMany);
    // Of the five crossovers no more than three are used, which makes four bands.
    EXPECT_EQ (s.getNumBands(), 4u);

    // A low band below 20 Hz and a top band above 0.45 fs collapse onto the limits.
    const float outside[] = { 5.0f, 30000.0f };
    const float limits[] = { 20.0f, 21600.0f };
    EXPECT_EQ (splitterSumResponse (outside, 512), splitterSumResponse (limits, 512));
}

TEST (BandSplitter, EachBandHoldsItsOwnRegion)
{
    BandSplitter s;
    s.prepare (48000.0);
    const float crossovers[] = { 200.0f, 2000.0f };
    s.setCrossovers (crossovers);
    // One tone well inside each band; 630 Hz is close to the geometric mean of 200 and 2000.
    const double tones[] = { 50.0, 630.0, 8000.0 };
    for (std::size_t band = 0; band < 3; ++band)
    {
        // Clears what the tone of the previous band left behind.
        s.reset();
        const auto in = sig::sine (tones[band], 48000.0, 24000);
        std::vector<float> out (in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = s.processSample (in[i])[band];
        // A unit sine has an rms of 0.707, so 0.6 lets the band lose about 1.4 dB.
        EXPECT_GT (sig::rms (std::span (out).subspan (12000)), 0.6f) << band;
    }
}

TEST (AutoFilter, WithoutModulationItIsAStaticFilterAtTheCutoff)
{
    AutoFilter a;
    AutoFilter::Settings s;
    // The fields not set here keep their defaults, which have to mean no modulation and a fully
    // wet mix for the exact match with the plain filter.
    s.mode = StateVariableFilter::Mode::bandPass;
    s.cutoffHz = 700.0f;
    s.resonance = 0.5f;
    a.prepare (48000.0);
    a.setSettings (s);
    const auto input = sig::noise (4096);
    auto l = input, r = input;
    a.process (l, r);
    EXPECT_EQ (l, runSvf (700.0, 0.5f, StateVariableFilter::Mode::bandPass, input));
    EXPECT_EQ (r, l);
}

TEST (AutoFilter, MixZeroPassesTheInput)
{
    AutoFilter a;
    AutoFilter::Settings s;
    // A mix below zero must be held at 0. The modulation is left on to show that none of it
    // reaches a dry output.
    s.mix = -1.0f;
    s.lfoDepthOct = 2.0f;
    a.prepare (48000.0);
    a.setSettings (s);
    const auto input = sig::noise (4096);
    auto l = input, r = input;
    a.process (l, r);
    EXPECT_EQ (l, input);
}

TEST (AutoFilter, OppositeStereoPhaseMovesTheCutoffsApart)
{
    AutoFilter a;
    AutoFilter::Settings s;
    s.cutoffHz = 1000.0f;
    // At 1 Hz the 48000 samples are one modulation cycle, and a stereo phase of 0.5 sets the right
    // channel half a cycle from the left. Two octaves either way span 250 Hz to 4 kHz.
    s.rateHz = 1.0f;
    s.lfoDepthOct = 2.0f;
    s.stereoPhase = 0.5f;
    a.prepare (48000.0);
    a.setSettings (s);
    const auto input = sig::noise (48000);
    auto l = input, r = input;
    a.process (l, r);
    // First half cycle: the left cutoff rises, the right falls; the low-passes follow.
    const auto firstHalf = [] (const std::vector<float>& x) { return sig::rms (std::span (x).subspan (2000, 20000)); };
    const auto secondHalf = [] (const std::vector<float>& x)
    { return sig::rms (std::span (x).subspan (26000, 20000)); };
    EXPECT_GT (firstHalf (l), 1.5f * firstHalf (r));
    EXPECT_GT (secondHalf (r), 1.5f * secondHalf (l));
}
} // namespace

TEST (StateVariableFilter, FourSideBySideGiveExactlyTheirOwnLowPass)
{
    // Four different filters (one in band-pass mode: the lanes give low-pass
    // all the same), lengths with and without a remainder of four, and the
    // states carried from one call to the next.
    const double cutoffs[] = { 80.0, 1000.0, 5000.0, 19000.0 };
    const float resonances[] = { 0.0f, 0.5f, 0.9f, 1.0f };
    // The filters in "alone" stay in the mode they start with, low-pass, and serve as the
    // reference.
    StateVariableFilter together[4], alone[4];
    for (int k = 0; k < 4; ++k)
        for (auto* f : { &together[k], &alone[k] })
        {
            f->prepare (48000.0);
            f->setCutoff (cutoffs[k], resonances[k]);
        }
    together[2].setMode (StateVariableFilter::Mode::bandPass);
    std::uint32_t seed = 1;
    for (const std::size_t n : { 32u, 7u, 1u, 0u, 33u, 64u })
    {
        std::vector<float> x[4], expected[4];
        for (int k = 0; k < 4; ++k)
        {
            // A new seed for each filter and length gives every lane its own noise, so swapped
            // lanes would show.
            x[k] = sig::noise (n, 1.0f, seed++);
            expected[k] = x[k];
            for (auto& v : expected[k])
                v = alone[k].processSample (v);
        }
        // Overwrites the four buffers in place. A length of 0 must leave samples and states as
        // they are.
        StateVariableFilter::processLowPassFour ({ &together[0], &together[1], &together[2], &together[3] },
                                                 { x[0].data(), x[1].data(), x[2].data(), x[3].data() }, n);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (x[k], expected[k]) << "filter " << k << ", " << n << " samples";
    }
}
