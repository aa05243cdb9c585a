/*
 * Checks two compressors, partly with the same tests: their gain curve, latency, meters, parameter
 * text and side-chain routing. Buffers carry four channels where a key matters, the main pair
 * first and the key on channels 2 and 3. Parameters and bus layout are set before preparing,
 * except where a test is about a later change. Meters are read after the run and so show the state
 * at the end of the audio.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/dynamics/CompressorProcessor.h"
#include "nq/plugins/effects/dynamics/TubeCompressorProcessor.h"
#include "nq/test/OfflineAudio.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::CompressorProcessor;
using nq::plugins::TubeCompressorProcessor;

namespace
{

constexpr juce::int32 compressorId = 0x4E510003;
constexpr juce::int32 tubeId = 0x4E51000A;

template <typename Processor>
Processor& as (nq::plugins::InternalPlugin& plugin)
{
    // Casting a reference throws on a type mismatch, so no test goes on with the wrong processor.
    return dynamic_cast<Processor&> (plugin);
}

/** The plug-in with its side-chain bus switched off, as a host does when nothing feeds it. */
void disableSidechainBus (juce::AudioProcessor& plugin)
{
    // This is a copy; nothing changes until it is handed back below. Input bus 1 is the
    // side-chain.
    auto layout = plugin.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    // ASSERT needs a function returning void, and a failure leaves just this helper, not the
    // calling test.
    ASSERT_TRUE (plugin.setBusesLayout (layout));
}

/** A quiet main pair and a loud key on channels 2 and 3. */
juce::AudioBuffer<float> quietMainLoudKey (int length)
{
    // The noise peaks near 0.05, about -26 dB. Channels 2 and 3 are then overwritten with a key
    // near 0.95, about -0.4 dB, so the two sources are easy to tell apart on a meter.
    auto buffer = noise (4, length, 0.05f, 41);
    auto key = noise (2, length, 0.95f, 43);
    buffer.copyFrom (2, 0, key, 0, 0, length);
    buffer.copyFrom (3, 0, key, 1, 0, length);
    return buffer;
}

} // namespace

TEST (CompressorProcessor, TransferCurveAtDefaultsAndWithAutoMakeup)
{
    auto plugin = create (compressorId);
    auto& compressor = as<CompressorProcessor> (*plugin);

    // With threshold -18 and ratio 4, the 18 dB above the threshold shrink to 4.5, and -18 + 4.5 =
    // -13.5.
    EXPECT_FLOAT_EQ (compressor.transferDb (0.0f), -13.5f);
    EXPECT_FLOAT_EQ (compressor.transferDb (-30.0f), -30.0f);
    setPlain (*plugin, "automakeup", 1.0f);
    // Auto make-up gives back half of the 13.5 dB lost at full scale: -13.5 + 6.75 = -6.75. The
    // manual 3 dB set next adds to it.
    EXPECT_FLOAT_EQ (compressor.transferDb (0.0f), -6.75f);
    setPlain (*plugin, "makeup", 3.0f);
    EXPECT_FLOAT_EQ (compressor.transferDb (0.0f), -3.75f);
}

TEST (CompressorProcessor, LookaheadBecomesLatencyRoundedToWholeSamples)
{
    struct Case
    {
        float ms;
        double rate;
        int samples;
    };
    // 0.1 ms at 44.1 kHz is 4.41 samples and has to come out as 4; the others are whole already,
    // such as 5 ms x 48 = 240.
    const Case cases[] = {
        { 5.0f, 48000.0, 240 }, { 0.1f, 44100.0, 4 }, { 10.0f, 96000.0, 960 }, { 0.0f, 48000.0, 0 }
    };

    for (const auto& c : cases)
    {
        auto plugin = create (compressorId);
        setPlain (*plugin, "lookahead", c.ms);
        prepare (*plugin, c.rate, 256);
        EXPECT_EQ (plugin->getLatencySamples(), c.samples) << c.ms << " ms at " << c.rate;
    }
}

TEST (CompressorProcessor, ALookaheadChangeSetsTheLatencyOnTheMessageThread)
{
    auto plugin = create (compressorId);
    setPlain (*plugin, "lookahead", 2.0f); // before preparing: no rate, no latency
    auto& compressor = as<CompressorProcessor> (*plugin);
    // Runs a pending update right here, so the test needs no running message loop.
    compressor.handleUpdateNowIfNeeded();
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    prepare (*plugin, 48000.0, 256);
    // Preparing applies the lookahead set earlier without any deferred update: 2 ms x 48 = 96.
    EXPECT_EQ (plugin->getLatencySamples(), 96);

    setPlain (*plugin, "lookahead", 5.0f);
    // Once prepared, a change just posts an update; the latency follows when that update is
    // handled.
    EXPECT_TRUE (compressor.isUpdatePending());
    compressor.handleUpdateNowIfNeeded();
    EXPECT_EQ (plugin->getLatencySamples(), 240);
    // The reported latency has to match the delay an impulse really gets, or a host would
    // compensate by the wrong amount.
    EXPECT_EQ (nq::test::impulseLatency (*plugin, { 48000.0, 512, 2 }), 240);
}

TEST (CompressorProcessor, DetectorHighPassTextShowsOffBelowTwentyHertz)
{
    for (const auto id : { compressorId, tubeId })
    {
        auto plugin = create (id);
        auto& parameter = parameterOf (*plugin, "schighpass");
        // getText takes a normalised value, so the frequency is converted first.
        auto textAt = [&parameter] (float hz) { return parameter.getText (parameter.convertTo0to1 (hz), 0); };
        EXPECT_EQ (textAt (10.0f), "Off");
        EXPECT_EQ (textAt (19.0f), "Off");
        EXPECT_EQ (textAt (20.0f), "20 Hz");
        EXPECT_EQ (textAt (123.0f), "123 Hz");
        // The unit is already part of the text; a label as well would make hosts show it twice.
        EXPECT_EQ (parameter.getLabel(), "");
        // "Off" has to parse back to a value that is shown as "Off" again.
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValueForText ("Off")), 10.0f);
    }
}

TEST (CompressorProcessor, SilenceReadsMinus100AndLoudInputCompresses)
{
    auto plugin = create (compressorId);
    auto& compressor = as<CompressorProcessor> (*plugin);
    prepare (*plugin, 48000.0, 512);

    juce::AudioBuffer<float> silence (4, 512);
    silence.clear();
    runInBlocks (*plugin, silence, 512);
    EXPECT_EQ (compressor.getInputLevelDb(), -100.0f);
    EXPECT_EQ (compressor.getGainReductionDb(), 0.0f);

    // One second of signal gives the detector time to settle before the meters are read.
    auto loud = sine (4, 48000, 1000.0, 48000.0, 1.0f);
    runInBlocks (*plugin, loud, 512);
    EXPECT_NEAR (compressor.getInputLevelDb(), 0.0f, 0.01f);
    // A 0 dBFS sine against threshold -18, ratio 4, knee 6: about 13.5 dB of reduction once settled.
    EXPECT_NEAR (compressor.getGainReductionDb(), -12.5f, 1.5f);
}

TEST (CompressorProcessor, TheSidechainSwitchKeysFromTheBusOnlyWhenItExists)
{
    for (const auto id : { compressorId, tubeId })
    {
        SCOPED_TRACE (id);
        // Returns reduction and detector level together, so two routings can be compared in one
        // step.
        auto reductionOf = [id] (bool switchOn, bool busOn)
        {
            auto plugin = create (id);
            setPlain (*plugin, "sidechain", switchOn ? 1.0f : 0.0f);
            if (!busOn)
                disableSidechainBus (*plugin);
            prepare (*plugin, 48000.0, 512);

            auto audio = quietMainLoudKey (24000);
            runInBlocks (*plugin, audio, 512);
            // The two processors name their level meters differently, so the type decides which
            // getter is read.
            if (auto* c = dynamic_cast<CompressorProcessor*> (plugin.get()))
                return std::pair { c->getGainReductionDb(), c->getInputLevelDb() };
            auto& t = as<TubeCompressorProcessor> (*plugin);
            return std::pair { t.getGainReductionDb(), t.getDetectorLevelDb() };
        };

        const auto keyed = reductionOf (true, true);
        const auto ownInput = reductionOf (false, true);
        const auto noBus = reductionOf (true, false);

        // The key near -0.4 dB has to show on the level meter and cause reduction, although the
        // main input is quiet.
        EXPECT_LT (keyed.first, -3.0f);
        EXPECT_GT (keyed.second, -1.0f);
        // The switch is off here, so the loud key has to be ignored even though its bus is on.
        EXPECT_EQ (ownInput.first, 0.0f);
        EXPECT_EQ (noBus, ownInput) << "switch on without a bus keys the main input";
    }
}

TEST (TubeCompressorProcessor, MixZeroIsTheInput35SamplesLateTimesTheOutputGain)
{
    auto plugin = create (tubeId);
    setPlain (*plugin, "mix", 0.0f);
    setPlain (*plugin, "output", 6.0f);
    prepare (*plugin, 48000.0, 256);
    EXPECT_EQ (plugin->getLatencySamples(), 35);

    // 0.05 x dB is the same as dB / 20: 6 dB gives a factor of about 1.995.
    const auto gain = std::pow (10.0f, 0.05f * plain (*plugin, "output"));
    const auto in = noise (4, 4096, 0.8f, 47);
    auto out = in;
    runInBlocks (*plugin, out, 256);
    // Starts at 35 because earlier outputs have no input sample to compare with. The key channels
    // are left out.
    for (int c = 0; c < 2; ++c)
        for (int i = 35; i < 4096; i += 7)
            EXPECT_NEAR (out.getSample (c, i), in.getSample (c, i - 35) * gain, 1.0e-6f) << c << " " << i;
}

TEST (TubeCompressorProcessor, ASilentKeyReadsMinus100)
{
    auto plugin = create (tubeId);
    setPlain (*plugin, "sidechain", 1.0f);
    prepare (*plugin, 48000.0, 512);

    auto audio = noise (4, 2048, 0.9f, 53);
    // The main pair stays loud, so a reading of -100 proves that the detector hears nothing but
    // the key.
    audio.clear (2, 0, 2048);
    audio.clear (3, 0, 2048);
    runInBlocks (*plugin, audio, 512);
    EXPECT_EQ (as<TubeCompressorProcessor> (*plugin).getDetectorLevelDb(), -100.0f);
    EXPECT_EQ (as<TubeCompressorProcessor> (*plugin).getGainReductionDb(), 0.0f);
}

TEST (TubeCompressorProcessor, OneLongBlockSoundsTheSameAsPieces)
{
    // Prepared for 128 or for 3000, the processor gets the same single block of 3000. The low
    // threshold keeps the loud noise compressing, so gain that moved at different times would show
    // as unequal samples.
    auto render = [] (int preparedSize)
    {
        auto plugin = create (tubeId);
        setPlain (*plugin, "threshold", -30.0f);
        prepare (*plugin, 48000.0, preparedSize);
        auto audio = noise (4, 3000, 0.9f, 59);
        runInBlocks (*plugin, audio, 3000);
        return audio;
    };

    const auto whole = render (3000);
    const auto pieces = render (128);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (whole.getSample (c, i), pieces.getSample (c, i)) << c << " " << i;
}
