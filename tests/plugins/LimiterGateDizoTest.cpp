/*
 * Runs the limiter, gate and dizo processors on synthetic signals and checks their gain, timing,
 * saved state and level readings. A test creates a plugin by its numeric id, and the audio tests
 * set any parameters before they prepare it and feed it a buffer in blocks, which is processed in
 * place. Results come from that buffer, often compared with a copy of the input, or from getters
 * of the concrete class. A processor keeps its state between runs, so several tests depend on the
 * order in which the signals are fed.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/dynamics/DizoProcessor.h"
#include "nq/plugins/effects/dynamics/GateProcessor.h"
#include "nq/plugins/effects/dynamics/LimiterProcessor.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::DizoProcessor;
using nq::plugins::GateProcessor;
using nq::plugins::LimiterProcessor;

namespace
{
constexpr juce::int32 limiterId = 0x4E510004;
constexpr juce::int32 dizoId = 0x4E51000C;
constexpr juce::int32 gateId = 0x4E510008;

// Throws on a wrong class instead of handing back a null pointer, so a mismatched id ends the test
// with a message. The reference is valid only while the plugin that was passed in lives.
template <typename Processor>
Processor& as (nq::plugins::InternalPlugin& plugin)
{
    auto* processor = dynamic_cast<Processor*> (&plugin);
    if (processor == nullptr)
        throw std::runtime_error ("the catalogue made another class");
    return *processor;
}

// Reads channels 0 and 1, so the buffer needs at least two. A non-zero `from` leaves out the
// stretch in which the processor still settles.
float peakOf (const juce::AudioBuffer<float>& buffer, int from)
{
    const auto n = buffer.getNumSamples() - from;
    return std::max (buffer.getMagnitude (0, from, n), buffer.getMagnitude (1, from, n));
}

juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);
    return buffer;
}

/** The first sample at or after `from` where the output falls below 0.99 of the input (channel 0); -1 when none. */
int firstClosing (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int from)
{
    // A zero input sample never counts as closed, since no magnitude is below 0.99 times 0.
    // Callers therefore need a quiet but non-zero signal where they expect the closing.
    for (int i = from; i < in.getNumSamples(); ++i)
        if (std::abs (out.getSample (0, i)) < 0.99f * std::abs (in.getSample (0, i)))
            return i;
    return -1;
}
} // namespace

TEST (LimiterProcessor, LatencyIsTheFiveMillisecondLookAheadAtEveryRate)
{
    // 5 ms at 44100 Hz is 220.5 samples, which has to come out as the whole number 221; the other
    // two rates divide evenly.
    for (const auto& [rate, latency] : { std::pair { 44100.0, 221 }, { 48000.0, 240 }, { 96000.0, 480 } })
    {
        auto plugin = create (limiterId);
        ASSERT_NE (plugin, nullptr);
        prepare (*plugin, rate, 256);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << rate;
    }
}

TEST (LimiterProcessor, AFullScaleSineStopsAtTheCeilingAndGainReductionShowsIt)
{
    for (const bool truePeak : { false, true })
    {
        SCOPED_TRACE (truePeak ? "true peak" : "sample peak");
        auto plugin = create (limiterId);
        auto& limiter = as<LimiterProcessor> (*plugin);
        setPlain (limiter, "truepeak", truePeak ? 1.0f : 0.0f);
        prepare (limiter, 48000.0, 512);

        // 997 Hz does not divide 48000, so the sine's samples do not repeat within the second and
        // some fall very near its crest.
        auto audio = sine (2, 48000, 997.0, 48000.0, 1.0f);
        runInBlocks (limiter, audio, 512);
        const auto peak = peakOf (audio, 24000);
        // -0.3 dB is a factor of about 0.966. The lower bound of 0.95 catches a limiter that turns
        // the signal down further than needed, and the first half second is left out of both
        // checks.
        EXPECT_LE (peak, std::pow (10.0f, -0.3f / 20.0f) + 1.0e-6f);
        EXPECT_GT (peak, 0.95f);
        EXPECT_NEAR (limiter.getGainReductionDb(), -0.3f, 0.1f);
    }
}

TEST (LimiterProcessor, NoSampleExceedsTheCeilingWhateverTheInputGain)
{
    // The worst pair asks for about 36 dB of reduction: 24 dB of input gain plus a ceiling 12 dB
    // below full scale. The short release lets the gain recover quickly between noise peaks, which
    // makes an overshoot more likely to show.
    for (const float ceiling : { -0.3f, -6.0f, -12.0f })
        for (const float input : { 0.0f, 12.0f, 24.0f })
        {
            SCOPED_TRACE (juce::String (ceiling) + " dB ceiling, " + juce::String (input) + " dB input");
            auto plugin = create (limiterId);
            setPlain (*plugin, "ceiling", ceiling);
            setPlain (*plugin, "input", input);
            setPlain (*plugin, "release", 10.0f);
            prepare (*plugin, 44100.0, 256);

            auto audio = noise (2, 22050, 1.0f, 5);
            runInBlocks (*plugin, audio, 256);
            // Measured from sample 0, so the ceiling has to hold from the very first output,
            // without time to settle. For -6 dB the limit is about 0.501.
            EXPECT_LE (peakOf (audio, 0), std::pow (10.0f, ceiling / 20.0f) + 1.0e-6f);
        }
}

TEST (LimiterProcessor, TheInputProbeReadsBeforeTheGainAndMonoBlocksToo)
{
    auto plugin = create (limiterId);
    auto& limiter = as<LimiterProcessor> (*plugin);
    setPlain (limiter, "input", 12.0f);
    prepare (limiter, 48000.0, 512);

    auto loud = sine (2, 4800, 1000.0, 48000.0, 1.0f);
    runInBlocks (limiter, loud, 512);
    const auto reduction = limiter.getGainReductionDb();
    EXPECT_LT (reduction, -6.0f);
    // The read throws away the peak held from the loud sine. Without it the next reading would be
    // about 0 dB instead of the quieter block's level.
    limiter.getInputProbe().readDb();

    auto stereo = constant (2, 512, 0.25f);
    runInBlocks (limiter, stereo, 512);
    // 0.25 is about -12 dB. A probe placed after the input gain would read close to 0 dB here.
    EXPECT_NEAR (limiter.getInputProbe().readDb(), juce::Decibels::gainToDecibels (0.25f), 1.0e-4f)
        << "before the +12 dB input";

    const auto mono = constant (1, 512, 0.5f);
    auto monoOut = mono;
    // Taken just before the mono run, because a mono block has to pass through without the +12 dB
    // gain and leave the last reduction reading as it was. Only the input probe takes in the new
    // level.
    const auto held = limiter.getGainReductionDb();
    runInBlocks (limiter, monoOut, 512);
    EXPECT_NEAR (limiter.getInputProbe().readDb(), juce::Decibels::gainToDecibels (0.5f), 1.0e-4f);
    EXPECT_EQ (monoOut.getSample (0, 7), 0.5f);
    EXPECT_EQ (limiter.getGainReductionDb(), held);

    // A block without samples behaves differently from a mono block: it sets the reduction reading
    // back to 0 dB.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    limiter.processBlock (empty, midi);
    EXPECT_EQ (limiter.getGainReductionDb(), 0.0f);
}

// The parameter defaults to on, yet a state that lacks it must load as off. Falling back to the
// default on restore would therefore break this test.
TEST (LimiterProcessor, AStateWithoutTruePeakTurnsItOff)
{
    auto fresh = create (limiterId);
    EXPECT_EQ (plain (*fresh, "truepeak"), 1.0f);

    juce::MemoryBlock state;
    fresh->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);

    juce::XmlElement older (xml->getTagName());
    // The children are copied because an XmlElement owns and deletes what is added to it, and
    // `xml` still owns the originals.
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") != "truepeak")
            older.addChildElement (new juce::XmlElement (*child));
    juce::MemoryBlock olderState;
    juce::AudioProcessor::copyXmlToBinary (older, olderState);

    auto restored = create (limiterId);
    restored->setStateInformation (olderState.getData(), static_cast<int> (olderState.getSize()));
    EXPECT_EQ (plain (*restored, "truepeak"), 0.0f);

    // The counterpart with the complete state: the value stays 1, so the 0 above comes from the
    // absent entry and not from restoring as such.
    auto kept = create (limiterId);
    kept->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (plain (*kept, "truepeak"), 1.0f);
}

TEST (GateProcessor, OpensAboveTheThresholdAndClosesOnlyBelowTheHysteresis)
{
    // Threshold -40 dB opens above 0.01; hysteresis 6 dB closes below about 0.005.
    struct Step
    {
        float level;
        bool open; // at the end of the step
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    // 0.007 lies between the two thresholds and is expected closed in the first case but open in
    // the second. The gate's earlier state decides, which is why the steps of a case run through
    // one plugin without a reset.
    const Case cases[] = {
        { "between the thresholds from closed", { { 0.007f, false } } },
        { "above, then between", { { 0.02f, true }, { 0.007f, true } } },
        { "above, then below the close threshold", { { 0.02f, true }, { 0.004f, false } } },
        { "just under the open threshold", { { 0.0095f, false } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = create (gateId);
        auto& gate = as<GateProcessor> (*plugin);
        // With a 5 ms release the gate has ample time to reach its full reduction within a
        // one-second step, so the last sample shows the settled state.
        setPlain (gate, "release", 5.0f);
        prepare (gate, 48000.0, 480);

        for (const auto& step : c.steps)
        {
            auto audio = constant (2, 48000, step.level);
            runInBlocks (gate, audio, 480);
            // A closed gate still passes a trace: -80 dB is a factor of 0.0001, which stays within
            // the tolerance of 0.001 times the level.
            EXPECT_NEAR (audio.getSample (0, 47999), step.open ? step.level : 0.0f, step.level * 0.001f) << step.level;
            EXPECT_NEAR (gate.getGainReductionDb(), step.open ? 0.0f : -80.0f, 1.0e-3f);
        }
    }
}

TEST (GateProcessor, TheKeyIsTheMeanOfBothChannels)
{
    // On the left only, 0.015 reaches the detector as 0.0075 (below 0.01) and 0.03 as 0.015.
    for (const auto& [level, opens] : { std::pair { 0.015f, false }, { 0.03f, true } })
    {
        auto plugin = create (gateId);
        auto& gate = as<GateProcessor> (*plugin);
        prepare (gate, 48000.0, 512);
        auto audio = constant (2, 24000, level);
        audio.clear (1, 0, audio.getNumSamples());
        runInBlocks (gate, audio, 512);
        EXPECT_NEAR (gate.getGainReductionDb(), opens ? 0.0f : -80.0f, 1.0e-3f) << level;
    }
}

TEST (GateProcessor, HoldKeepsItOpenForItsLengthAndReArms)
{
    // The same signal with hold 0 and hold 50 ms: the hold alone delays the closing by 2400 samples at 48 kHz.
    auto closingWith = [] (float holdMs, bool burstInHold)
    {
        auto plugin = create (gateId);
        setPlain (*plugin, "hold", holdMs);
        setPlain (*plugin, "release", 5.0f);
        prepare (*plugin, 48000.0, 256);

        // 0.002 is below the close threshold but not zero, so `firstClosing` can still compare
        // output with input once the loud part ends at sample 4800.
        auto in = constant (2, 24000, 0.002f);
        for (int i = 0; i < 4800; ++i)
            for (int c = 0; c < 2; ++c)
                in.setSample (c, i, 0.1f);
        if (burstInHold)
            for (int i = 8500; i < 9000; ++i)
                for (int c = 0; c < 2; ++c)
                    in.setSample (c, i, 0.1f);
        auto out = in;
        runInBlocks (*plugin, out, 256);
        // The search starts at sample 2000 to skip the opening at the start, where the output is
        // also below the input.
        return firstClosing (in, out, 2000);
    };

    const auto noHold = closingWith (0.0f, false);
    const auto held = closingWith (50.0f, false);
    ASSERT_GT (noHold, 4800);
    // Whatever time the detector and the release need is in both results, so the subtraction
    // leaves the hold alone: 50 ms times 48 samples.
    EXPECT_NEAR (held - noHold, 2400, 1);

    const auto reArmed = closingWith (50.0f, true);
    // If the gate had closed before sample 8500, the burst would reopen it and the search would
    // return the earlier closing, not the extended one.
    ASSERT_GT (held, 8500) << "the burst falls inside the hold";
    // The last loud sample moves from just before 4800 to just before 9000, so the closing has to
    // move by the same 4200 samples.
    EXPECT_NEAR (reArmed - held, 9000 - 4800, 2) << "the burst starts the whole hold again";
}

TEST (GateProcessor, RangeLimitsTheReductionAndTheKeyCanComeFromTheSidechain)
{
    {
        auto plugin = create (gateId);
        auto& gate = as<GateProcessor> (*plugin);
        setPlain (gate, "range", -10.0f);
        prepare (gate, 48000.0, 512);
        const auto in = noise (2, 48000, 0.001f, 9);
        auto out = in;
        runInBlocks (gate, out, 512);
        EXPECT_NEAR (gate.getGainReductionDb(), -10.0f, 1.0e-3f);
        // -10 dB is a factor of 10 to the power -0.5, about 0.316. Sample 40000 is late enough for
        // the gain to have settled.
        EXPECT_NEAR (out.getSample (0, 40000), in.getSample (0, 40000) * std::pow (10.0f, -0.5f), 1.0e-6f);
    }

    // A loud main pair and a key on channels 2 and 3: the key alone opens and closes the gate.
    for (const bool keyLoud : { false, true })
    {
        auto plugin = create (gateId);
        auto& gate = as<GateProcessor> (*plugin);
        setPlain (gate, "sidechain", 1.0f);
        prepare (gate, 48000.0, 512);

        // The main pair stays at 0.5 in both runs. A gate that still listened to it would open in
        // the quiet-key run too and miss the expected -80 dB.
        auto in = noise (4, 24000, 0.5f, 11);
        const auto keyLevel = keyLoud ? 0.5f : 0.0001f;
        for (int c = 2; c < 4; ++c)
            in.applyGain (c, 0, in.getNumSamples(), keyLevel / 0.5f);
        auto out = in;
        runInBlocks (gate, out, 512);

        EXPECT_NEAR (gate.getGainReductionDb(), keyLoud ? 0.0f : -80.0f, 1.0e-3f) << keyLoud;
        EXPECT_EQ (out.getSample (2, 123), in.getSample (2, 123)) << "the key is only read";
    }
}

TEST (GateProcessor, OneLongBlockSoundsLikeTheSamePieces)
{
    auto run = [] (int blockSize)
    {
        auto plugin = create (gateId);
        setPlain (*plugin, "threshold", -20.0f);
        setPlain (*plugin, "hold", 5.0f);
        // Prepared for 256 samples in both runs, although one of them then passes all 4608 in a
        // single call, 18 times that size.
        prepare (*plugin, 48000.0, 256);
        auto audio = noise (2, 4608, 0.3f, 13);
        // Lowering this stretch by 40 dB puts it well below the -20 dB threshold. Both edges fall
        // inside a 256-sample block, so the gate's changes are not lined up with block borders.
        for (int i = 1500; i < 3000; ++i)
            for (int c = 0; c < 2; ++c)
                audio.setSample (c, i, audio.getSample (c, i) * 0.01f);
        runInBlocks (*plugin, audio, blockSize);
        return audio;
    };

    const auto pieces = run (256);
    const auto whole = run (4608);
    // The comparison is exact, not approximate, so any state that is advanced per block rather
    // than per sample makes it fail.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < pieces.getNumSamples(); ++i)
            ASSERT_EQ (whole.getSample (c, i), pieces.getSample (c, i)) << c << " " << i;

    auto plugin = create (gateId);
    auto& gate = as<GateProcessor> (*plugin);
    prepare (gate, 48000.0, 256);
    auto quiet = noise (2, 4800, 0.0001f, 2);
    runInBlocks (gate, quiet, 256);
    // The reading has to be non-zero first, or the 0 dB after the empty block would prove nothing.
    ASSERT_LT (gate.getGainReductionDb(), 0.0f);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    gate.processBlock (empty, midi);
    EXPECT_EQ (gate.getGainReductionDb(), 0.0f);
}

// Uses four channels so that the gain of about 0.501 is also checked beyond the stereo pair.
TEST (DizoProcessor, AmountZeroOnlyAppliesTheOutputGainToEveryChannel)
{
    auto plugin = create (dizoId);
    setPlain (*plugin, "amount", 0.0f);
    setPlain (*plugin, "output", -6.0f);
    prepare (*plugin, 48000.0, 512);

    const auto in = noise (4, 4096, 0.8f, 17);
    auto out = in;
    runInBlocks (*plugin, out, 512);
    const auto g = std::pow (10.0f, -6.0f / 20.0f);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < in.getNumSamples(); i += 31)
            ASSERT_FLOAT_EQ (out.getSample (c, i), in.getSample (c, i) * g) << c << " " << i;
    EXPECT_EQ (DizoProcessor::boostText (as<DizoProcessor> (*plugin).getBoostDb()), "+0.0 dB");
}

TEST (DizoProcessor, FullAmountMovesABassOnOneChannelToTheCentre)
{
    auto plugin = create (dizoId);
    auto& dizo = as<DizoProcessor> (*plugin);
    setPlain (dizo, "amount", 100.0f);
    prepare (dizo, 48000.0, 512);

    auto audio = sine (2, 96000, 55.0, 48000.0, 0.3f);
    audio.clear (1, 0, audio.getNumSamples());
    runInBlocks (dizo, audio, 512);

    // The first second is skipped so that the RMS values describe the settled signal.
    const auto from = 48000;
    const auto n = audio.getNumSamples() - from;
    const auto left = audio.getRMSLevel (0, from, n);
    const auto right = audio.getRMSLevel (1, from, n);
    // Only the band split's leak into the mids (lifted by the upward compression) stays on the left.
    EXPECT_NEAR (right / left, 1.0f, 0.15f) << "the bass reached the empty channel";
    EXPECT_GE (dizo.getBoostDb(), 0.0f);

    // The boost text never goes negative and shows one decimal.
    EXPECT_EQ (DizoProcessor::boostText (4.5f), "+4.5 dB");
    // A negative boost is shown as zero and keeps the plus sign.
    EXPECT_EQ (DizoProcessor::boostText (-1.0f), "+0.0 dB");
}

TEST (DynamicsProbes, MonoBlocksStillReachTheLevelDisplay)
{
    for (const auto id : { limiterId, dizoId, gateId })
    {
        auto plugin = create (id);
        ASSERT_NE (plugin, nullptr);
        SCOPED_TRACE (plugin->getName());
        prepare (*plugin, 48000.0, 256);
        auto mono = constant (1, 256, 0.125f);
        runInBlocks (*plugin, mono, 256);
        EXPECT_EQ (mono.getSample (0, 255), 0.125f);

        auto* limiter = dynamic_cast<LimiterProcessor*> (plugin.get());
        auto* gate = dynamic_cast<GateProcessor*> (plugin.get());
        auto* dizo = dynamic_cast<DizoProcessor*> (plugin.get());
        // The last branch takes the plugin to be a dizo without a null check, so a new id in the
        // list above needs its own branch here.
        auto& probe = limiter != nullptr ? limiter->getInputProbe()
                      : gate != nullptr  ? gate->getInputProbe()
                                         : dizo->getInputProbe();
        EXPECT_NEAR (probe.readDb(), juce::Decibels::gainToDecibels (0.125f), 1.0e-4f);
    }
}
