/*
 * Runs the modulation effects and the stereo enhancer on short synthetic signals and compares the
 * results with figures worked out from their formulas. The chorus is also checked against a
 * second, sample-by-sample implementation that must match it bit for bit. The processors overwrite
 * the left and right vectors they are given, so tests that need the input again keep a copy. Order
 * matters in the setup: prepare fixes the sample rate, and where a test expects a settled state
 * from the first sample, the settings go in before prepare or before a reset.
 */
#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/generators/QuadratureOscillator.h"
#include "nq/dsp/modulation/Chorus.h"
#include "nq/dsp/modulation/Phaser.h"
#include "nq/dsp/modulation/RotarySpeaker.h"
#include "nq/dsp/modulation/Tremolo.h"
#include "nq/dsp/spatial/StereoEnhancer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace nq::dsp::modulation;
using nq::dsp::spatial::StereoEnhancer;

namespace
{
// The phase is computed from the index rather than accumulated, so long signals do not drift. The
// rate must be the one the processor was prepared with, or the tone lands at another frequency.
std::vector<float> sine (std::size_t n, double hz, double rate = 48000.0, float amplitude = 0.5f)
{
    std::vector<float> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return x;
}

/** The chorus one sample at a time, as plainly as it can be written: the
    block form must give the same samples. */
class PlainChorus
{
public:
    PlainChorus (double rate, const Chorus::Settings& s) : sampleRate (rate), settings (s)
    {
        // The longest read is a 40 ms delay at depth 1, which swings up to 80 ms: 3840 samples at
        // 48 kHz. The 8 extra samples leave room beyond that point.
        for (auto& line : lines)
            line.prepare (static_cast<std::size_t> (0.08 * rate) + 8);
        // One-pole coefficient with a 50 ms time constant, about 0.00042 per sample at 48 kHz.
        smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (0.05 * rate)));
        // Starting on the target means the delay does not glide in from zero at the first sample.
        smoothed = 0.001f * settings.delayMs * static_cast<float> (rate);
        lfo.setFrequency (settings.rateHz, rate);
        lfo.setPhase (0.0);
    }

    // Leaves smoothed, the oscillator phase, the lines and lastWet alone, so a change during a run
    // glides to the new delay instead of jumping.
    void setSettings (const Chorus::Settings& s)
    {
        settings = s;
        lfo.setFrequency (settings.rateHz, sampleRate);
    }

    void process (std::vector<float>& left, std::vector<float>& right)
    {
        const float target = 0.001f * settings.delayMs * static_cast<float> (sampleRate);
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            smoothed += (target - smoothed) * smoothing;
            // The swing scales with the smoothed delay, not the target, so depth 1 reaches from
            // zero to twice the current delay even during a glide.
            const float swing = smoothed * settings.depth;
            for (std::size_t c = 0; c < 2; ++c)
            {
                auto& x = c == 0 ? left[i] : right[i];
                float sum = 0.0f;
                for (int k = 0; k < settings.voices; ++k)
                {
                    // Voices sit a third of a turn apart whatever their number, so two voices are
                    // at 0 and 120 degrees, not opposite each other. The right channel adds
                    // stereoPhase, and floor brings the sum back into one turn: 2/3 + 0.5 = 1.167
                    // becomes 0.167.
                    const double p = k / 3.0 + (c == 1 ? static_cast<double> (settings.stereoPhase) : 0.0);
                    const double angle = 2.0 * std::numbers::pi * (p - std::floor (p));
                    // Angle addition, sin(a + b) = sin a cos b + cos a sin b, lets one oscillator
                    // serve all voices of both channels.
                    const double value = lfo.sine() * std::cos (angle) + lfo.cosine() * std::sin (angle);
                    // At full depth the swing can cancel the delay entirely; the floor of 1 keeps
                    // the read at least one sample back.
                    sum += lines[c].read (std::max (static_cast<float> (value) * swing + smoothed, 1.0f));
                }
                // Multiplying by the reciprocal can round differently from dividing, for example
                // with three voices. The comparison is exact, so the arithmetic here has to keep
                // its form and order.
                const float wet = sum * (1.0f / static_cast<float> (settings.voices));
                // The push must come before x is overwritten by the mix, since the line takes the
                // dry input. lastWet still holds the previous sample's output here, which puts one
                // extra sample into the feedback loop.
                lines[c].push (settings.feedback * lastWet[c] + x);
                lastWet[c] = wet;
                x = (1.0f - settings.mix) * x + settings.mix * wet;
            }
            // Advances once per frame, after both channels, so left and right read the same
            // oscillator position.
            lfo.advance();
        }
    }

private:
    double sampleRate;
    Chorus::Settings settings;
    nq::dsp::delay::FractionalDelayLine lines[2];
    nq::dsp::generators::QuadratureOscillator lfo;
    float lastWet[2] = { 0.0f, 0.0f };
    float smoothed = 0.0f, smoothing = 0.0f;
};
} // namespace

TEST (Chorus, MixZeroPassesTheInputAndSettingsAreClamped)
{
    Chorus chorus;
    Chorus::Settings s;
    s.mix = 0.0f;
    s.voices = 5;
    s.delayMs = 100.0f;
    s.feedback = -2.0f;
    chorus.prepare (48000.0);
    chorus.setSettings (s);
    EXPECT_EQ (chorus.getSettings().voices, 3);
    EXPECT_FLOAT_EQ (chorus.getSettings().delayMs, 40.0f);
    EXPECT_FLOAT_EQ (chorus.getSettings().feedback, -0.95f);
    auto left = sine (2000, 440.0), right = sine (2000, 660.0);
    const auto l0 = left, r0 = right;
    chorus.process (left, right);
    // With mix 0 the output is 1 × x + 0 × wet, so exact equality is required rather than a
    // tolerance.
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);
}

TEST (Chorus, DepthZeroIsAFixedDelayAndNegativeFeedbackAlternatesSign)
{
    Chorus chorus;
    Chorus::Settings s;
    s.depth = 0.0f;
    s.mix = 1.0f;
    s.delayMs = 10.0f;
    s.feedback = -0.95f;
    s.voices = 1;
    // The echo positions below hold only if the delay stands at 480 samples (10 ms) from the first
    // sample, with no glide towards it.
    chorus.setSettings (s);
    chorus.prepare (48000.0);
    std::vector<float> left (2000, 0.0f), right (2000, 0.0f);
    left[0] = 1.0f;
    chorus.process (left, right);
    // Read before the push: an impulse leaves 480 + 1 samples later, and the
    // feedback of each echo enters the line one sample after it.
    EXPECT_NEAR (left[481], 1.0f, 1.0e-4f);
    EXPECT_NEAR (left[963], -0.95f, 1.0e-4f);
    EXPECT_NEAR (left[1445], 0.9025f, 1.0e-4f);
    // The right input is silent, so any output here would mean that the channels leak into each
    // other.
    EXPECT_EQ (right[481], 0.0f);
}

TEST (Chorus, BlockFormGivesTheSamplesOfThePlainForm)
{
    struct Case
    {
        Chorus::Settings settings, later;
    };
    Chorus::Settings wide;
    wide.delayMs = 40.0f;
    wide.depth = 1.0f;
    wide.rateHz = 3.0f;
    Chorus::Settings shortDelay;
    // 0.1 ms is 4.8 samples at 48 kHz, and at depth 1 the sweep runs down to the one-sample floor.
    shortDelay.delayMs = 0.1f;
    shortDelay.depth = 1.0f;
    shortDelay.voices = 2;
    Chorus::Settings flanger;
    flanger.voices = 1;
    flanger.feedback = 0.7f;
    flanger.delayMs = 2.0f;
    flanger.depth = 0.9f;
    Chorus::Settings slowerWithFeedback = wide;
    slowerWithFeedback.delayMs = 5.0f;
    slowerWithFeedback.rateHz = 0.2f;
    slowerWithFeedback.feedback = -0.5f;
    const Case cases[] = { { {}, {} }, { wide, slowerWithFeedback }, { shortDelay, wide }, { flanger, {} } };
    for (double rate : { 48000.0, 44100.0 })
        for (const auto& c : cases)
        {
            Chorus chorus;
            chorus.setSettings (c.settings);
            chorus.prepare (rate);
            // Takes the settings back from the chorus so that both forms work with the same
            // clamped values.
            PlainChorus plain (rate, chorus.getSettings());
            auto left = sine (30000, 220.0, rate), right = sine (30000, 330.0, rate, 0.3f);
            auto expectedLeft = left, expectedRight = right;
            std::size_t at = 0, index = 0;
            // The sizes add up to 30000, the signal length, which the assertion after the loop
            // confirms. Mixing tiny, odd and long blocks shows that the result does not depend on
            // how the signal is cut.
            for (std::size_t block : { 1u, 37u, 64u, 100u, 513u, 7u, 2000u, 3000u, 64u, 9000u, 15214u })
            {
                // The ninth block, 64 samples starting at sample 5722, is the first to run with
                // the later settings.
                if (++index == 9)
                {
                    // A change glides the delay and keeps the oscillator's phase.
                    chorus.setSettings (c.later);
                    plain.setSettings (chorus.getSettings());
                }
                std::vector<float> l (left.begin() + static_cast<long> (at),
                                      left.begin() + static_cast<long> (at + block));
                std::vector<float> r (right.begin() + static_cast<long> (at),
                                      right.begin() + static_cast<long> (at + block));
                std::vector<float> el = l, er = r;
                chorus.process (l, r);
                plain.process (el, er);
                ASSERT_EQ (l, el) << "block at " << at << ", rate " << rate;
                ASSERT_EQ (r, er) << "block at " << at << ", rate " << rate;
                at += block;
            }
            ASSERT_EQ (at, left.size());
        }
}

TEST (Phaser, CoefficientHoldsForSixteenSamplesAndStaysAtCentreWithoutDepth)
{
    Phaser phaser;
    Phaser::Settings s;
    s.rateHz = 5.0f;
    s.stages = 20;
    phaser.prepare (48000.0);
    phaser.setSettings (s);
    EXPECT_EQ (phaser.getSettings().stages, 12);
    // One-sample blocks show the coefficient after every sample, and prove that the hold is
    // counted across calls rather than restarted by each block.
    std::vector<float> left (1, 0.1f), right (1, 0.1f);
    std::vector<float> seen;
    for (int i = 0; i < 48; ++i)
    {
        phaser.process (left, right);
        seen.push_back (phaser.getCoefficient (0));
    }
    for (int i = 1; i < 48; ++i)
    {
        if (i % 16 != 0)
        {
            EXPECT_EQ (seen[static_cast<std::size_t> (i)], seen[static_cast<std::size_t> (i - 1)]) << i;
        }
    }
    EXPECT_NE (seen[16], seen[15]);

    s.depth = 0.0f;
    s.stages = 1;
    phaser.setSettings (s);
    EXPECT_EQ (phaser.getSettings().stages, 2);
    // The first-order all-pass coefficient for a centre of 800 Hz: t is about 0.0524, giving about
    // −0.9004. The 48 samples above are three whole holds, so the very next sample takes a new
    // coefficient and can be checked at once.
    const double t = std::tan (std::numbers::pi * 800.0 / 48000.0);
    for (int i = 0; i < 100; ++i)
    {
        phaser.process (left, right);
        EXPECT_NEAR (phaser.getCoefficient (0), (t - 1.0) / (t + 1.0), 1.0e-6);
    }
}

TEST (Phaser, SweepIsHeldBetweenTwentyHertzAndTheUpperLimit)
{
    struct Case
    {
        float centre;
        double expectedHz;
    };
    // The upper limit is 21600 Hz, where the coefficient is about 0.727. Unlimited, 40 kHz lies
    // above half the sample rate, the tangent turns negative and the coefficient becomes about
    // −3.73, outside the stable range of −1 to 1.
    for (const auto c : { Case { 5.0f, 20.0 }, Case { 40000.0f, 0.45 * 48000.0 } })
    {
        Phaser phaser;
        Phaser::Settings s;
        s.centreHz = c.centre;
        s.depth = 0.0f;
        phaser.prepare (48000.0);
        phaser.setSettings (s);
        std::vector<float> one (1, 0.0f), two (1, 0.0f);
        phaser.process (one, two);
        const double t = std::tan (std::numbers::pi * c.expectedHz / 48000.0);
        EXPECT_NEAR (phaser.getCoefficient (0), (t - 1.0) / (t + 1.0), 1.0e-6) << c.centre;
    }
}

TEST (Tremolo, SquareAtFullDepthMutesTheSecondHalfAndPhaseOffsetPans)
{
    Tremolo tremolo;
    Tremolo::Settings s;
    s.waveform = 2;
    s.rateHz = 1.0f;
    s.depth = 1.0f;
    s.stereoPhase = 0.5f;
    tremolo.prepare (48000.0);
    tremolo.setSettings (s);
    EXPECT_EQ (tremolo.getSettings().shape, 2);
    // A constant input of 1 makes the output equal to the gain. At 1 Hz the buffer holds one
    // cycle, so samples 12000 and 36000 lie mid-half, far from the edges and their ramps.
    std::vector<float> left (48000, 1.0f), right (48000, 1.0f);
    tremolo.process (left, right);
    EXPECT_NEAR (left[12000], 1.0f, 1.0e-5f);
    EXPECT_NEAR (left[36000], 0.0f, 1.0e-5f);
    EXPECT_NEAR (right[12000], 0.0f, 1.0e-5f);
    EXPECT_NEAR (right[36000], 1.0f, 1.0e-5f);
    // 2 ms ramp at the edge: one time constant after the switch, 1/e remains.
    EXPECT_NEAR (left[24000 + 96], std::exp (-1.0f), 0.02f);
}

TEST (Tremolo, SineAndTriangleSwingBetweenOneAndOneMinusDepth)
{
    for (const int shape : { 0, 1, 7 })
    {
        Tremolo tremolo;
        Tremolo::Settings s;
        s.shape = shape;
        s.depth = 0.6f;
        s.rateHz = 2.0f;
        tremolo.prepare (48000.0);
        tremolo.setSettings (s);
        std::vector<float> left (48000, 1.0f), right (48000, 1.0f);
        tremolo.process (left, right);
        // Skips the first 100 ms. The remaining 43200 samples cover 1.8 cycles at 2 Hz, so both
        // extremes occur.
        const auto [lo, hi] = std::minmax_element (left.begin() + 4800, left.end());
        EXPECT_NEAR (*lo, 0.4f, 0.02f) << shape;
        EXPECT_NEAR (*hi, 1.0f, 0.02f) << shape;
    }
}

TEST (RotarySpeaker, StoppedRotorsGiveFullLevelLeftAndTheQuarterTurnRight)
{
    RotarySpeaker rotary;
    rotary.prepare (48000.0);
    rotary.setSpeed (RotarySpeaker::Speed::Stop);
    rotary.setDriveDb (0.0f);
    rotary.reset();
    // A low tone (drum path): left hears it at full level through 1 ms; the
    // right microphone a quarter turn on, where the level is 1 − 0.5 × 0.35 × 0.7.
    auto left = sine (24000, 100.0, 48000.0, 0.05f);
    auto right = left;
    rotary.process (left, right);
    float peakLeft = 0.0f, peakRight = 0.0f;
    // The first 250 ms are left out so that the start-up does not count towards the peaks.
    for (std::size_t i = 12000; i < left.size(); ++i)
    {
        peakLeft = std::max (peakLeft, std::abs (left[i]));
        peakRight = std::max (peakRight, std::abs (right[i]));
    }
    // Taking the ratio cancels any gain common to both channels; the expected value is 0.8775.
    EXPECT_NEAR (peakRight / peakLeft, 1.0f - 0.5f * 0.35f * 0.7f, 0.02f);
}

TEST (RotarySpeaker, HornRampsFasterThanTheDrum)
{
    RotarySpeaker rotary;
    rotary.prepare (48000.0);
    rotary.setSpeed (RotarySpeaker::Speed::Slow);
    // Reset follows setSpeed so that the rotors stand at their slow rates at once. The change to
    // Fast below has no reset, because the ramp itself is measured.
    rotary.reset();
    EXPECT_FLOAT_EQ (rotary.getHornRateHz(), 0.8f);
    EXPECT_FLOAT_EQ (rotary.getDrumRateHz(), 0.67f);
    rotary.setSpeed (RotarySpeaker::Speed::Fast);
    std::vector<float> left (38400, 0.0f), right (38400, 0.0f); // 0.8 s
    rotary.process (left, right);
    // 0.632 is 1 − 1/e, so the horn's time constant is 0.8 s and it has reached about 4.53 Hz. In
    // the same time the drum covers only a fifth of its range, to about 1.68 Hz.
    EXPECT_NEAR ((rotary.getHornRateHz() - 0.8f) / (6.7f - 0.8f), 0.632f, 0.01f);
    EXPECT_NEAR ((rotary.getDrumRateHz() - 0.67f) / (5.7f - 0.67f), 0.2f, 0.01f);
}

TEST (RotarySpeaker, BalanceSilencesOneRotor)
{
    // A high tone goes through the horn only, a low tone through the drum only.
    struct Case
    {
        float balance;
        double hz;
        bool audible;
    };
    for (const auto c : { Case { 0.0f, 5000.0, false }, Case { 0.0f, 80.0, true }, Case { 1.0f, 80.0, false },
                          Case { 1.0f, 5000.0, true }, Case { 0.5f, 5000.0, true } })
    {
        RotarySpeaker rotary;
        rotary.prepare (48000.0);
        rotary.setBalance (c.balance);
        auto left = sine (9600, c.hz, 48000.0, 0.05f);
        auto right = left;
        rotary.process (left, right);
        float peak = 0.0f;
        for (std::size_t i = 4800; i < left.size(); ++i)
            peak = std::max (peak, std::abs (left[i]));
        if (c.audible)
        {
            EXPECT_GT (peak, 0.02f) << c.balance << " " << c.hz;
        }
        else
        {
            // A tenth of the input peak of 0.05, which is 20 dB down.
            EXPECT_LT (peak, 0.005f) << c.balance << " " << c.hz;
        }
    }
}

TEST (StereoEnhancer, WidthEnhanceAndCorrelation)
{
    StereoEnhancer enhancer;
    enhancer.prepare (48000.0);
    const auto a = sine (4800, 440.0), b = sine (4800, 700.0);

    auto left = a, right = b;
    enhancer.process (left, right); // width 1, enhance 0, bass mono off
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (left[i], a[i], 1.0e-6f);
        ASSERT_NEAR (right[i], b[i], 1.0e-6f);
    }

    enhancer.reset();
    enhancer.setWidth (0.0f);
    left = a, right = b;
    enhancer.process (left, right);
    // Width 0 leaves only the mid, the mean of both inputs, in each channel.
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_FLOAT_EQ (left[i], 0.5f * (a[i] + b[i]));
    EXPECT_EQ (left, right);
    EXPECT_NEAR (enhancer.getCorrelation(), 1.0f, 1.0e-4f);

    enhancer.reset();
    enhancer.setWidth (5.0f); // held at 2: the side doubles
    left = a, right = b;
    enhancer.process (left, right);
    // For inputs 0.3 and 0.1 the mid is 0.2 and the side 0.1; doubling the side gives 0.4 and 0.0,
    // so the difference grows from 0.2 to 0.4.
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (left[i] - right[i], 2.0f * (a[i] - b[i]), 1.0e-5f);

    enhancer.reset();
    enhancer.setWidth (1.0f);
    left = a, right = a;
    for (auto& v : right)
        v = -v;
    enhancer.process (left, right);
    EXPECT_NEAR (enhancer.getCorrelation(), -1.0f, 1.0e-4f);
    enhancer.reset();
    std::vector<float> silentLeft (100, 0.0f), silentRight (100, 0.0f);
    enhancer.process (silentLeft, silentRight);
    // Silence has no energy to normalise by, so the result must be a plain 0 rather than NaN.
    EXPECT_EQ (enhancer.getCorrelation(), 0.0f);
}

TEST (StereoEnhancer, BassMonoAttenuatesLowSideTwelveDecibelsPerOctave)
{
    const auto sideLevel = [] (float bassHz, double toneHz)
    {
        StereoEnhancer enhancer;
        enhancer.prepare (48000.0);
        enhancer.setBassMonoHz (bassHz);
        auto left = sine (48000, toneHz);
        auto right = left;
        for (auto& v : right)
            v = -v; // pure side
        enhancer.process (left, right);
        float peak = 0.0f;
        // Only the second half counts, since the filter's onset could raise the peak. The left
        // channel is enough because the right one mirrors it.
        for (std::size_t i = 24000; i < left.size(); ++i)
            peak = std::max (peak, std::abs (left[i]));
        return peak;
    };
    EXPECT_NEAR (sideLevel (10.0f, 40.0), 0.5f, 1.0e-4f); // off below 20 Hz
    const float at37 = sideLevel (150.0f, 37.5);
    const float at75 = sideLevel (150.0f, 75.0);
    EXPECT_LT (at75, 0.5f * 0.3f);
    // The tones are an octave apart and both below the 150 Hz corner, so 12 dB means the lower one
    // comes out about four times weaker.
    EXPECT_NEAR (20.0f * std::log10 (at75 / at37), 12.0f, 1.5f);
}
