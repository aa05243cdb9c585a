/*
 * Runs the built-in effects offline and compares their audio, reported tail, latency and displayed
 * values with figures worked out by hand. Each audio test creates a processor by its numeric id,
 * sets parameters in plain units, usually prepares it, and pushes a buffer through runInBlocks,
 * which overwrites the buffer with the output. Parameters are mostly set before prepare, so the
 * first block already runs with them. Where a test needs a getter of the concrete class, it goes
 * through the checked cast in as.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/delay/DelayProcessor.h"
#include "nq/plugins/effects/dynamics/ExpanderProcessor.h"
#include "nq/plugins/effects/modulation/RotaryProcessor.h"
#include "nq/plugins/effects/modulation/TremoloProcessor.h"
#include "nq/plugins/effects/reverb/ReverbProcessor.h"
#include "nq/plugins/effects/tools/StereoEnhancerProcessor.h"
#include "nq/plugins/effects/tools/TunerProcessor.h"
#include "nq/plugins/effects/delay/TubeDelayProcessor.h"
#include "nq/test/OfflineAudio.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::test::effects;
using nq::plugins::DelayProcessor;

namespace
{

// Turns the base reference from create into the concrete class. If an id is ever given to another
// effect, the exception ends that test with a message instead of a null dereference.
template <typename Processor>
Processor& as (nq::plugins::InternalPlugin& plugin)
{
    auto* typed = dynamic_cast<Processor*> (&plugin);
    if (typed == nullptr)
        throw std::runtime_error ("the catalogue made another class");
    return *typed;
}

// A constant input makes the output a direct picture of the gain applied: with 1.0 going in, each
// output sample is the gain at that moment.
juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);
    return buffer;
}

float toDb (float gain) { return 20.0f * std::log10 (gain); }

} // namespace

// Lengths are in quarter notes. Indices outside the 12 entries clamp to the ends: -3 gives the
// first, 0.125 (a 1/32), and 40 gives the last, 4.0 (a whole note). The default of 0.75 is a
// dotted eighth, which is 375 ms at 120 BPM.
TEST (TimeEffects, NoteValuesAreLimitedToTheTable)
{
    EXPECT_EQ (DelayProcessor::noteNames().size(), 12);
    EXPECT_EQ (DelayProcessor::noteLengthInQuarters (-3), 0.125);
    EXPECT_EQ (DelayProcessor::noteLengthInQuarters (40), 4.0);
    EXPECT_EQ (DelayProcessor::noteLengthInQuarters (DelayProcessor::defaultNoteIndex), 0.75);
}

TEST (TimeEffects, DelayTimeFollowsTheHostTempoAndFreeTime)
{
    struct Case
    {
        std::optional<double> bpm; // nothing: no play head at all
        bool sync;
        float timeMs;
        float seconds;
        const char* status;
    };
    // Synced time is 60 / bpm * 0.75 with the default note: at 90 BPM that is 0.6667 * 0.75 = 0.5
    // s, and the 375 ms in the time parameter plays no part. Without a usable tempo 120 BPM is
    // assumed, giving 0.375 s. With sync off the tempo is ignored and the time parameter counts.
    const Case cases[] = {
        { std::nullopt, true, 375.0f, 0.375f, "375 ms" },
        { 120.0, true, 375.0f, 0.375f, "375 ms" },
        { 90.0, true, 375.0f, 0.5f, "500 ms" },
        { 0.0, true, 375.0f, 0.375f, "375 ms" }, // a tempo of 0 counts as none
        { 90.0, false, 250.0f, 0.25f, "250 ms" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm.value_or (-1.0)) + (c.sync ? " synced" : " free"));
        auto plugin = create (0x4E510007);
        ASSERT_NE (plugin, nullptr);
        auto& delay = as<DelayProcessor> (*plugin);
        FixedTempoHead head (c.bpm.has_value() ? c.bpm : std::nullopt);
        if (c.bpm.has_value())
            plugin->setPlayHead (&head);
        setPlain (*plugin, "sync", c.sync ? 1.0f : 0.0f);
        setPlain (*plugin, "time", c.timeMs);

        // The tail depends on the delay time found while processing a block, so before the first
        // one it is reported as 0.
        EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0) << "no block yet";
        prepare (*plugin, 48000.0, 256);
        auto audio = noise (2, 256, 0.5f);
        runInBlocks (*plugin, audio, 256);

        EXPECT_FLOAT_EQ (delay.getDelaySeconds(), c.seconds);
        const auto panel = plugin->describePanel();
        const auto& status = panel.sections[1].controls.back(); // the time section, under the echo display
        ASSERT_EQ (status.kind, nq::plugins::ui::Control::status);
        EXPECT_EQ (status.statusText(), c.status);
        // The play head is declared after the plugin and so is destroyed first; detaching it here
        // keeps the plugin from holding a dangling pointer while it is torn down.
        plugin->setPlayHead (nullptr);
    }
}

// Repeats fall by the feedback factor each time, so reaching -60 dB takes ln(0.001) / ln(feedback)
// periods, plus one for the first echo. At 35 % that is 6.58 + 1 = 7.58 periods of 0.375 s, or
// 2.84 s; at 95 % it is 135.67 periods, about 50.9 s. Feedback 0 is a case of its own with 2
// periods, 0.75 s.
TEST (TimeEffects, DelayTailCoversTheRepeatsDownBy60Decibels)
{
    struct Case
    {
        float feedback;
        double periods;
    };
    const Case cases[] = { { 35.0f, 1.0 + std::log (0.001) / std::log (0.35) }, { 95.0f, 135.67 }, { 0.0f, 2.0 } };

    for (const auto& c : cases)
    {
        auto plugin = create (0x4E510007);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, "feedback", c.feedback);
        prepare (*plugin, 48000.0, 128);
        auto audio = noise (2, 128, 0.1f);
        runInBlocks (*plugin, audio, 128);
        EXPECT_NEAR (plugin->getTailLengthSeconds(), c.periods * 0.375, 0.01) << c.feedback;
    }

    // An untouched delay must give the same 2.84 s as the 35 % case, which pins the default
    // feedback as well as the default time.
    auto defaults = create (0x4E510007);
    prepare (*defaults, 48000.0, 128);
    auto audio = noise (2, 128, 0.1f);
    runInBlocks (*defaults, audio, 128);
    EXPECT_NEAR (defaults->getTailLengthSeconds(), 2.84, 0.005);
}

// 100 ms at 48 kHz is 4800 samples, where the single echo must peak. The cut filters are moved out
// to 20 Hz and 20 kHz so that they hardly smear the impulse, and feedback 0 leaves no later
// repeats to compete with it.
TEST (TimeEffects, DelayEchoArrivesAfterTheDelayTimeAndAtFullMixOnlyTheEchoIsHeard)
{
    auto plugin = create (0x4E510007);
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "sync", 0.0f);
    setPlain (*plugin, "time", 100.0f);
    setPlain (*plugin, "mix", 100.0f);
    setPlain (*plugin, "feedback", 0.0f);
    setPlain (*plugin, "lowcut", 20.0f);
    setPlain (*plugin, "highcut", 20000.0f);

    // Blocks longer than the prepared size go through in pieces.
    prepare (*plugin, 48000.0, 64);
    auto audio = nq::test::impulse (2, 9600);
    runInBlocks (*plugin, audio, 1000);

    // The strict comparison keeps the earliest of equal peaks. A silent output leaves the index at
    // 0, which then fails the check against 4800.
    int loudest = 0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > std::abs (audio.getSample (0, loudest)))
            loudest = i;
    EXPECT_NEAR (loudest, 4800, 2);
    EXPECT_LT (std::abs (audio.getSample (0, 0)), 1.0e-3f) << "the dry impulse is gone at mix 100 %";
}

// The rate is bpm / 60 divided by the note length in quarters. At 180 BPM a 1/32 gives 3 / 0.125 =
// 24 Hz, and at 120 BPM a 1/16 triplet gives 2 / (1/6) = 12 Hz. A missing or negative tempo falls
// back to 120 BPM, so the whole note at index 11 gives 2 / 4 = 0.5 Hz.
TEST (TimeEffects, SynchronisedRatesFollowTheTempoAndAreNotLimitedToTheRateRange)
{
    struct Case
    {
        std::optional<double> bpm;
        int note;
        float hz;
    };
    const Case cases[] = {
        { std::nullopt, 5, 4.0f }, // "1/8" without tempo: 120 BPM
        { std::nullopt, 8, 2.0f }, // "1/4"
        { 180.0, 0, 24.0f }, // "1/32", above the 20 Hz of the rate knob
        { 120.0, 1, 12.0f }, // "1/16T"
        { -5.0, 11, 0.5f }, // a negative tempo counts as none
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.note) + " at " + juce::String (c.bpm.value_or (0.0)));
        auto plugin = create (0x4E510014);
        ASSERT_NE (plugin, nullptr);
        auto& tremolo = as<nq::plugins::TremoloProcessor> (*plugin);
        // Here a play head is attached even when it has no tempo to give, which is a different
        // path from the delay test, where such a case runs with no play head at all.
        FixedTempoHead head (c.bpm);
        plugin->setPlayHead (&head);
        setPlain (*plugin, "sync", 1.0f);
        setPlain (*plugin, "note", static_cast<float> (c.note));
        // Choosing a note does not update the displayed rate by itself; it stays 0 until a block
        // has been processed.
        EXPECT_EQ (tremolo.getEffectiveRateHz(), 0.0f);

        // Not prepared and mono: the block is untouched, yet its rate reaches the display.
        const auto mono = noise (1, 64, 0.5f);
        auto out = mono;
        runInBlocks (*plugin, out, 64);
        EXPECT_FLOAT_EQ (tremolo.getEffectiveRateHz(), c.hz);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out.getSample (0, i), mono.getSample (0, i));
        plugin->setPlayHead (nullptr);
    }
}

// With 1.0 as input the output is the gain curve itself. At pan 0 both sides must carry the same
// curve; at pan 100 they must run against each other, so that their difference comes close to the
// full swing of 1.
TEST (TimeEffects, TremoloAtFullDepthReachesSilenceAndAutoPanAlternatesTheSides)
{
    for (const float pan : { 0.0f, 100.0f })
    {
        auto plugin = create (0x4E510014);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, "depth", 100.0f);
        setPlain (*plugin, "rate", 2.0f);
        setPlain (*plugin, "pan", pan);
        prepare (*plugin, 48000.0, 480);
        auto audio = constant (2, 48000, 1.0f);
        runInBlocks (*plugin, audio, 480);

        float lowest = 1.0f;
        float largestDifference = 0.0f;
        // The first 0.1 s is left out. The 43200 samples that remain are 1.8 cycles at 2 Hz, so at
        // least one trough is certain to lie in the measured range.
        for (int i = 4800; i < 48000; ++i)
        {
            lowest = juce::jmin (lowest, audio.getSample (0, i));
            largestDifference =
                juce::jmax (largestDifference, std::abs (audio.getSample (0, i) - audio.getSample (1, i)));
        }
        EXPECT_LT (lowest, 0.01f) << pan;
        if (pan == 0.0f)
            EXPECT_LT (largestDifference, 1.0e-6f);
        else
            EXPECT_GT (largestDifference, 0.95f) << "one side is loud while the other is quiet";
    }
}

// The step is the full scale of 2 divided by 2 to the number of bits: 2 / 256 for 8 bits, 2 / 16
// for 4. The hold length is the sample rate divided by the crusher's rate: 96000 / 48000 = 2,
// 48000 / 12000 = 4. At 24 bits the values are expected back without rounding.
TEST (TimeEffects, BitcrusherRoundsToItsStepAndHoldsAtLowerRates)
{
    struct Case
    {
        double sampleRate;
        float bits;
        float rate;
        float step; // 0: unrounded
        int hold; // samples each value is held
    };
    const Case cases[] = {
        { 48000.0, 8.0f, 48000.0f, 2.0f / 256.0f, 1 },
        { 96000.0, 8.0f, 48000.0f, 2.0f / 256.0f, 2 },
        { 48000.0, 24.0f, 48000.0f, 0.0f, 1 },
        { 48000.0, 4.0f, 12000.0f, 2.0f / 16.0f, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " " + juce::String (c.bits) + " bit " + juce::String (c.rate));
        auto plugin = create (0x4E510016);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, "bits", c.bits);
        setPlain (*plugin, "rate", c.rate);
        prepare (*plugin, c.sampleRate, 512);
        const auto in = noise (2, 512, 0.9f, 31);
        auto out = in;
        runInBlocks (*plugin, out, 512);

        // With a hold of 4, outputs 0 to 2 repeat input 0, outputs 3 to 6 repeat input 3, and
        // outputs 7 to 10 repeat input 7, so the first value is held one sample short. With a hold
        // of 1 the formula gives i itself.
        for (int i = 0; i < 512; ++i)
        {
            // The first sample is taken at once, then one every hold samples.
            const auto taken = i < c.hold - 1 ? 0 : ((i + 1) / c.hold) * c.hold - 1;
            const auto held = in.getSample (0, taken);
            // For a step of 0.125 a held 0.3 becomes round(2.4) * 0.125 = 0.25.
            const auto expected = c.step > 0.0f ? std::round (held / c.step) * c.step : held;
            ASSERT_NEAR (out.getSample (0, i), expected, 1.0e-6f) << i;
        }
    }
}

TEST (TimeEffects, TestGeneratorReplacesOnlyTheStereoPairWhileOn)
{
    auto plugin = create (0x4E510020);
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "on", 1.0f);
    prepare (*plugin, 48000.0, 480);
    // The third channel carries noise that must come back bit for bit, while both channels of the
    // pair are overwritten with one identical tone.
    const auto in = noise (3, 4800, 0.9f, 37);
    auto out = in;
    runInBlocks (*plugin, out, 480);

    // The level was not set, so this pins its default: -18 dB is a peak of about 0.126.
    EXPECT_NEAR (out.getMagnitude (0, 0, 4800), std::pow (10.0f, -18.0f / 20.0f), 1.0e-3f);
    for (int i = 0; i < 4800; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
        ASSERT_EQ (out.getSample (2, i), in.getSample (2, i));
    }

    // 20 kHz cannot play at 32 kHz: the generator holds it at 0.49 of the rate.
    auto high = create (0x4E510020);
    setPlain (*high, "on", 1.0f);
    setPlain (*high, "frequency", 20000.0f);
    setPlain (*high, "level", 0.0f);
    prepare (*high, 32000.0, 512);
    juce::AudioBuffer<float> tone (2, 32000);
    tone.clear();
    runInBlocks (*high, tone, 512);
    // The tone lasts exactly one second and a sine changes sign twice per cycle, so half the
    // crossings is the frequency in Hz. The limit is 0.49 * 32000 = 15680 Hz; an unlimited 20 kHz
    // would fold down to 12 kHz and be counted as that.
    int crossings = 0;
    for (int i = 1; i < 32000; ++i)
        crossings += (tone.getSample (0, i - 1) < 0.0f) != (tone.getSample (0, i) < 0.0f) ? 1 : 0;
    EXPECT_NEAR (crossings / 2.0, 15680.0, 5.0);
}

TEST (TimeEffects, StereoEnhancerReportsCorrelationAndStaysMonoCompatible)
{
    auto plugin = create (0x4E510010);
    ASSERT_NE (plugin, nullptr);
    auto& enhancer = as<nq::plugins::StereoEnhancerProcessor> (*plugin);
    // Before any block the correlation is 0. The text has a sign in front at all times, and a
    // negative zero must also read as plus, or the display would flicker between +0.00 and -0.00
    // around silence.
    EXPECT_EQ (nq::plugins::StereoEnhancerProcessor::correlationText (enhancer.getCorrelation()), "Correlation +0.00");
    EXPECT_EQ (nq::plugins::StereoEnhancerProcessor::correlationText (-0.0f), "Correlation +0.00");
    EXPECT_EQ (nq::plugins::StereoEnhancerProcessor::correlationText (-0.5f), "Correlation -0.50");
    // The text is asked for at 15 in plain units, which is converted first because getText takes
    // the 0 to 1 value. At that setting the parameter shows a word instead of a frequency.
    EXPECT_EQ (plugin->getParameterState()
                   .getParameter ("bassmono")
                   ->getText (plugin->getParameterState().getParameter ("bassmono")->convertTo0to1 (15.0f), 20),
               "Off");

    // Opposite channels correlate at -1.
    prepare (*plugin, 48000.0, 512);
    auto opposite = noise (2, 48000, 0.5f, 41);
    juce::FloatVectorOperations::negate (opposite.getWritePointer (1), opposite.getReadPointer (0), 48000);
    runInBlocks (*plugin, opposite, 512);
    EXPECT_LT (enhancer.getCorrelation(), -0.99f);

    // A mono source widened by the enhancement still sums to the original.
    setPlain (*plugin, "enhance", 100.0f);
    setPlain (*plugin, "width", 200.0f);
    // No new prepare follows, so the mono run also covers processing after a release.
    plugin->releaseResources();
    const auto mono = []
    {
        auto buffer = noise (2, 4800, 0.5f, 43);
        buffer.copyFrom (1, 0, buffer, 0, 0, 4800);
        return buffer;
    }();
    auto out = mono;
    runInBlocks (*plugin, out, 512);
    float difference = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        // Widening may only add to one side what it takes from the other. The additions then
        // cancel in L + R, leaving twice the mono sample.
        EXPECT_NEAR (out.getSample (0, i) + out.getSample (1, i), 2.0f * mono.getSample (0, i), 1.0e-5f);
        difference = juce::jmax (difference, std::abs (out.getSample (0, i) - out.getSample (1, i)));
    }
    // Without this check an effect that did nothing would pass the sum test above.
    EXPECT_GT (difference, 0.1f);
}

// At ratio 2 each dB under the threshold is lowered by one more: -50 dB is 10 dB under -40 dB, so
// it drops by 10 dB. A range of 6 caps that at 6 dB. The reduction getter reports the change as a
// negative number.
TEST (TimeEffects, ExpanderLowersBelowTheThresholdByRatioUpToTheRange)
{
    struct Case
    {
        float range;
        float expectedDb;
    };
    // DC 10 dB under the -40 dB threshold at ratio 2: 10 dB lower, or the range if that is less.
    for (const auto& c : { Case { 40.0f, -10.0f }, Case { 6.0f, -6.0f } })
    {
        auto plugin = create (0x4E51001C);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, "range", c.range);
        prepare (*plugin, 48000.0, 512);
        const auto level = std::pow (10.0f, -50.0f / 20.0f);
        auto audio = constant (2, 48000, level);
        runInBlocks (*plugin, audio, 512);
        // The last sample of a full second is read, long after the gain has started to move, so
        // the settled value is compared and not the way there.
        EXPECT_NEAR (toDb (audio.getSample (0, 47999) / level), c.expectedDb, 0.1f) << c.range;
        EXPECT_NEAR (as<nq::plugins::ExpanderProcessor> (*plugin).getGainReductionDb(), c.expectedDb, 0.1f);
    }

    // Keyed by a silent side-chain, loud audio is pushed down by the full range.
    auto keyed = create (0x4E51001C);
    ASSERT_NE (keyed, nullptr);
    // The side-chain is input bus 1 and has to be given channels before prepare. The buffer then
    // holds four: 0 and 1 are the main pair, 2 and 3 the key. Audio at 0.5 is about -6 dB, well
    // over the threshold, so only the silent key can cause the drop. The range is left at its
    // default, which the result pins at 40 dB.
    auto layout = keyed->getBusesLayout();
    ASSERT_EQ (layout.inputBuses.size(), 2);
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (keyed->setBusesLayout (layout));
    setPlain (*keyed, "sidechain", 1.0f);
    prepare (*keyed, 48000.0, 512);
    auto audio = constant (4, 48000, 0.5f);
    audio.clear (2, 0, 48000);
    audio.clear (3, 0, 48000);
    runInBlocks (*keyed, audio, 512);
    EXPECT_NEAR (toDb (audio.getSample (0, 47999) / 0.5f), -40.0f, 0.1f);
}

// One block of 256 samples, about 5 ms, is enough to show the final rate, so the horn starts at
// the selected speed and does not run up from a standstill. Before that block the getter returns
// 0.
TEST (TimeEffects, RotaryTurnsAtTheSelectedSpeedFromTheStart)
{
    struct Case
    {
        float speed;
        float hornHz;
    };
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 1.0f, 0.8f }, Case { 2.0f, 6.7f } })
    {
        auto plugin = create (0x4E51001E);
        ASSERT_NE (plugin, nullptr);
        auto& rotary = as<nq::plugins::RotaryProcessor> (*plugin);
        EXPECT_EQ (rotary.getHornRateHz(), 0.0f);
        setPlain (*plugin, "speed", c.speed);
        prepare (*plugin, 48000.0, 256);
        auto audio = noise (2, 256, 0.5f);
        runInBlocks (*plugin, audio, 256);
        EXPECT_NEAR (rotary.getHornRateHz(), c.hornHz, 1.0e-3f) << c.speed;
    }
}

// A host lines up tracks by the reported latency, so the figure has to match where an impulse
// really comes out: 41 samples in both. The optional is asserted before it is dereferenced, since
// a search may find no impulse.
TEST (TimeEffects, TapeAndDelayedEffectsPutAnImpulseAtTheReportedLatency)
{
    auto tape = create (0x4E510019);
    ASSERT_NE (tape, nullptr);
    const auto found = nq::test::impulseLatency (*tape, { 48000.0, 512, 4 });
    EXPECT_EQ (tape->getLatencySamples(), 41);
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (*found, 41);
}

TEST (TimeEffects, FeedbackAtItsLimitSettlesInsteadOfGrowing)
{
    struct Case
    {
        juce::int32 uniqueId;
        const char* id;
        float value;
    };
    const Case
        cases
            [] = {
                { 0x4E510007, "feedback", 95.0f },  { 0x4E510012, "feedback", 95.0f },
                { 0x4E510012, "feedback", -95.0f }, { 0x4E510013, "feedback", 95.0f },
                { 0x4E51000F, "feedback", 110.0f }, // builds up by itself and the tube holds it
                { 0x4E51001F, "feedback", 90.0f },
            };

    // Thirty seconds of noise are run and the RMS of the last two stretches of ten seconds is
    // compared; the first ten are left for the build-up. A loop that still grows or fades shows as
    // more than 0.5 dB between them.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.uniqueId) + " " + juce::String (c.value));
        auto plugin = create (c.uniqueId);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, c.id, c.value);
        setPlain (*plugin, "mix", 100.0f);
        // At 50 ms ten seconds hold 200 repeats, and 0.95 to the power of 200 is about 0.00004, so
        // the level is reached. At the default 375 ms there would be only 26 or so, leaving about
        // a quarter of the build-up still to come.
        if (c.uniqueId == 0x4E510007 || c.uniqueId == 0x4E51000F)
        {
            // A short echo, so that 95 % reaches its level within the first ten seconds.
            setPlain (*plugin, "sync", 0.0f);
            setPlain (*plugin, "time", 50.0f);
        }
        prepare (*plugin, 48000.0, 512);

        const int second = 48000;
        auto audio = noise (2, 30 * second, 0.5f, 47);
        runInBlocks (*plugin, audio, 512);
        ASSERT_TRUE (allFinite (audio));
        const auto early = audio.getRMSLevel (0, 10 * second, 10 * second);
        const auto late = audio.getRMSLevel (0, 20 * second, 10 * second);
        EXPECT_NEAR (toDb (late / early), 0.0f, 0.5f);
    }
}

// The same formula as for the plain delay: 40 % gives 7.54 + 1 = 8.54 periods. At 110 % the
// logarithm turns positive and the result would be negative, so the feedback is counted as 95 %,
// or 135.67 periods. Nothing is prepared or processed here: this delay knows its time and tail
// from its parameters at once, unlike the plain delay.
TEST (TimeEffects, TubeDelayTailCountsFeedbackAbove95PercentAs95)
{
    struct Case
    {
        float feedback;
        double periods;
    };
    for (const auto& c : { Case { 40.0f, 8.539 }, Case { 110.0f, 135.67 }, Case { 0.0f, 2.0 } })
    {
        auto plugin = create (0x4E51000F);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, "feedback", c.feedback);
        EXPECT_NEAR (plugin->getTailLengthSeconds(), c.periods * 0.375, 0.01) << c.feedback;
        EXPECT_FLOAT_EQ (as<nq::plugins::TubeDelayProcessor> (*plugin).getDelaySeconds(), 0.375f);
    }
}

TEST (TimeEffects, DistortionShapesAtDefaultsAndItsDryPartLinesUpWithTheProcessedPart)
{
    // Defaults: 12 dB into the soft curve, -6 dB out, a 8 kHz tone filter.
    auto defaults = create (0x4E510005);
    ASSERT_NE (defaults, nullptr);
    prepare (*defaults, 48000.0, 512);
    // 12 dB lifts the 0.5 peak to about 2 and -6 dB halves what leaves the curve, so 0.48 means
    // the curve holds the peak to roughly 0.96. At 100 Hz the tone filter hardly matters.
    auto sineIn = sine (2, 48000, 100.0, 48000.0, 0.5f);
    runInBlocks (*defaults, sineIn, 512);
    EXPECT_NEAR (sineIn.getMagnitude (0, 24000, 24000), 0.48f, 0.02f);

    // Half processed and half dry with a linear curve: only if both parts line up is the sum flat.
    auto plugin = create (0x4E510005);
    setPlain (*plugin, "mix", 50.0f);
    setPlain (*plugin, "shape", 1.0f);
    setPlain (*plugin, "drive", 0.0f);
    setPlain (*plugin, "output", 0.0f);
    setPlain (*plugin, "tone", 20000.0f);
    // If the dry part came 3 samples early, the two halves would nearly cancel at 7650 Hz, about
    // 23 dB down, while 100 Hz would look flat. That is why several frequencies are tried, each
    // after a fresh prepare.
    for (const double hz : { 100.0, 1000.0, 4000.0, 7650.0, 10000.0 })
    {
        prepare (*plugin, 48000.0, 256);
        auto audio = sine (2, 9600, hz, 48000.0, 0.25f);
        runInBlocks (*plugin, audio, 1000); // longer than prepared: processed in pieces
        // A sine of peak 0.25 has an RMS of 0.25 / sqrt(2), so 0 dB is unity gain. The first half
        // of the buffer is left out of the measurement.
        const auto gainDb = toDb (audio.getRMSLevel (0, 4800, 4800) / (0.25f / std::sqrt (2.0f)));
        EXPECT_NEAR (gainDb, 0.0f, 1.0f) << hz << " Hz";
    }
}

TEST (TimeEffects, ReverbProgramsSetTheRoomAndLeaveTheOutputAlone)
{
    auto plugin = create (0x4E510006);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getNumPrograms(), 13);
    EXPECT_EQ (plugin->getProgramName (12), "Endless Pad");
    EXPECT_EQ (plugin->getProgramName (13), "");

    // These are moved away from the program's values so that the change can be seen: freeze must
    // be switched off again, while mix must stay at 40.
    setPlain (*plugin, "freeze", 1.0f);
    setPlain (*plugin, "mix", 40.0f);
    setPlain (*plugin, "predelay", 250.0f);
    plugin->setCurrentProgram (12);
    EXPECT_EQ (plugin->getCurrentProgram(), 12);
    EXPECT_FLOAT_EQ (plain (*plugin, "decay"), 20.0f);
    EXPECT_FLOAT_EQ (plain (*plugin, "size"), 150.0f);
    EXPECT_EQ (plain (*plugin, "freeze"), 0.0f);
    EXPECT_EQ (plain (*plugin, "mix"), 40.0f);
    // The tail is the decay plus the pre-delay. A result of 20.0 s means the program also took the
    // 250 ms away; setting it again further down gives 20.25 s.
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 20.0, 1.0e-4);

    // One past the last program and a negative index are both ignored, leaving the current program
    // and its values as they were.
    for (const int ignored : { 13, -1 })
    {
        plugin->setCurrentProgram (ignored);
        EXPECT_EQ (plugin->getCurrentProgram(), 12);
        EXPECT_FLOAT_EQ (plain (*plugin, "decay"), 20.0f);
    }

    setPlain (*plugin, "predelay", 250.0f);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 20.25, 1.0e-4);
}

TEST (TimeEffects, ReverbSwitchingToClassicCutsTheTail)
{
    auto plugin = create (0x4E510006);
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "mix", 100.0f);
    setPlain (*plugin, "decay", 5.0f);
    prepare (*plugin, 48000.0, 512);
    auto burst = noise (2, 24000, 0.5f, 53);
    runInBlocks (*plugin, burst, 512);

    // Silence in: the hall still rings, and stops at once when the type becomes "Classic".
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    runInBlocks (*plugin, silence, 512);
    EXPECT_GT (silence.getMagnitude (0, 0, 512), 0.01f);

    setPlain (*plugin, "profile", 0.0f);
    // The buffer now holds the ringing written by the previous run, so it must be cleared again;
    // otherwise the old tail would be fed back in as input.
    silence.clear();
    runInBlocks (*plugin, silence, 512);
    EXPECT_EQ (silence.getMagnitude (0, 0, 512), 0.0f);
}

// At mix 100 % only the reverb is heard, so the noise fed in during the freeze cannot reach the
// output as dry signal and hide a fading tail.
TEST (TimeEffects, ReverbFreezeHoldsItsTailAtAConstantLevel)
{
    auto plugin = create (0x4E510006);
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "mix", 100.0f);
    prepare (*plugin, 48000.0, 512);
    auto burst = noise (2, 48000, 0.5f, 59);
    runInBlocks (*plugin, burst, 512);

    setPlain (*plugin, "freeze", 1.0f);
    const int second = 48000;
    auto held = noise (2, 30 * second, 0.5f, 61); // frozen: new input does not enter
    runInBlocks (*plugin, held, 512);
    ASSERT_TRUE (allFinite (held));
    const auto early = held.getRMSLevel (0, 10 * second, 10 * second);
    const auto late = held.getRMSLevel (0, 20 * second, 10 * second);
    // A hall that had fallen silent would have no level worth comparing, so some real output is
    // required first.
    EXPECT_GT (early, 1.0e-3f);
    EXPECT_NEAR (toDb (late / early), 0.0f, 0.5f);
}

TEST (TimeEffects, TunerNamesTheNearestNoteAndItsDeviation)
{
    using nq::plugins::TunerProcessor;
    struct Case
    {
        float hz;
        float reference;
        const char* note;
        float cents;
    };
    // Note 69 is called A3 here, which makes 60 C3 and 21 A-1. Cents are 1200 * log2(hz /
    // reference) from the nearest note: 440 against 432 gives 31.77. Halfway between two notes, at
    // 68.5, the even number 68 wins, so the reading is G#3 with +50 and not A3 with -50.
    const Case cases[] = {
        { 440.0f, 440.0f, "A3", 0.0f },
        { 466.16f, 440.0f, "A#3", 0.0f },
        { 440.0f, 432.0f, "A3", 31.77f },
        { 261.63f, 440.0f, "C3", 0.0f },
        { 440.0f * std::pow (2.0f, -0.5f / 12.0f), 440.0f, "G#3", 50.0f }, // halfway: the even note number, 68
        { 27.5f, 440.0f, "A-1", 0.0f },
        { 30.8677f, 440.0f, "B-1", 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto reading = TunerProcessor::readingFor (c.hz, c.reference);
        EXPECT_TRUE (reading.valid);
        EXPECT_EQ (reading.note, c.note) << c.hz;
        EXPECT_NEAR (reading.cents, c.cents, 0.1f) << c.hz;
    }
    // A frequency or reference of 0 has no usable ratio to take a logarithm of, so the reading is
    // marked invalid.
    EXPECT_FALSE (TunerProcessor::readingFor (0.0f, 440.0f).valid);
    EXPECT_FALSE (TunerProcessor::readingFor (440.0f, 0.0f).valid);
}

// One period of 82.41 Hz is about 582 samples at 48 kHz but 2330 at 192 kHz, more than four
// prepared blocks, so detection has to gather input across blocks at the high rates.
TEST (TimeEffects, TunerFindsLowEAtHighRatesAndMutesAfterDetecting)
{
    for (const double rate : { 48000.0, 96000.0, 192000.0 })
    {
        auto plugin = create (0x4E51001A);
        ASSERT_NE (plugin, nullptr);
        auto& tuner = as<nq::plugins::TunerProcessor> (*plugin);
        setPlain (*plugin, "mute", 1.0f);
        prepare (*plugin, rate, 512);
        auto audio = sine (2, static_cast<int> (rate), 82.41, rate, 0.5f);
        runInBlocks (*plugin, audio, 1024); // longer than prepared
        const auto reading = tuner.getReading();
        EXPECT_TRUE (reading.valid) << rate;
        EXPECT_EQ (reading.note, "E1") << rate;
        EXPECT_NEAR (reading.cents, 0.0f, 2.0f) << rate;
        // The output is silent while the reading is valid, which shows that the pitch is taken
        // from the input before muting.
        EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
    }
}
