/*
 * Drives the rig's processor the way a host does and checks the result: a test builds its
 * processor, chooses a preset, stomps or parameters, calls prepareToPlay, then sends blocks
 * through processBlock and reads level, latency, tail or flags. Choices made before prepareToPlay
 * test what preparation has to settle; those made after it test a running rig. The upkeep is
 * called by hand between blocks where a result depends on it. The blown-amp layer is also tested
 * by itself, since its fade and burst can be counted in samples.
 */
#include "RigProcessorSupport.h"

#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/io/InputModule.h"
#include "nq/ampsim/io/OutputModule.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::test;

/** Processes and runs the upkeep until the reported latency changes; the new plan needs a block to go live. */
int latencyAfterUpkeep (AmpSimProcessor& processor, int before, double rate)
{
    // Fifty rounds bound the wait. If the latency never moves, the function returns `before`, so a
    // caller has to compare the result with it.
    for (int round = 0; round < 50 && processor.getLatencySamples() == before; ++round)
    {
        runBlocks (processor, 1, 256, rate);
        // timerCallback is public in juce::Timer, so the cast reaches it whatever access the
        // processor gives its override.
        static_cast<juce::Timer&> (processor).timerCallback();
    }
    return processor.getLatencySamples();
}

TEST (RigProcessor, HoldsThePoolAndItsDevices)
{
    // The pool is complete after construction, before any prepareToPlay. A device added to or
    // taken from it changes the 54.
    AmpSimProcessor processor;
    ASSERT_NE (processor.getChain(), nullptr);
    EXPECT_EQ (processor.getChain()->getModules().size(), 54u);
    EXPECT_EQ (processor.getInput(), processor.getChain()->findModule ("input"));
    EXPECT_EQ (processor.getOutput(), processor.getChain()->findModule ("output"));
    EXPECT_NE (processor.getEditableCircuit ("amp2"), nullptr);
    EXPECT_NE (processor.getEditableCircuit ("vintage-vibe2"), nullptr);
    // Null is the answer for `gate` as well as for the unknown id `nothing`, so a caller has to
    // check the pointer before using it.
    EXPECT_EQ (processor.getEditableCircuit ("gate"), nullptr);
    EXPECT_EQ (processor.getEditableCircuit ("nothing"), nullptr);
    EXPECT_EQ (processor.getAmpCircuit()->getSchema(), "nq.amp-circuit");
    EXPECT_EQ (processor.getPedalCircuit()->getSchema(), "nq.pedal-circuit");
    EXPECT_EQ (AmpSimProcessor::userAmpDirectory(), AmpSimProcessor::userPresetDirectory().getSiblingFile ("amps"));
    EXPECT_EQ (AmpSimProcessor::userPedalDirectory().getFileName(), "pedals");
}

TEST (RigProcessor, ReportsTheOversamplersOfAmpAndOverdriveAndTheLimiterAsLatency)
{
    // The default overdrive oversamples twice below 88.2 kHz (30 samples), not at 96 kHz.
    const std::pair<double, int> cases[] = { { 44100.0, 149 }, { 48000.0, 156 }, { 96000.0, 192 } };
    for (const auto& [rate, expected] : cases)
    {
        // A new processor for each rate keeps an earlier preparation from lending its latency to
        // the next case.
        AmpSimProcessor processor;
        processor.prepareToPlay (rate, 256);
        // Read straight after prepareToPlay, with no block or upkeep in between: a host asks for
        // the latency at this point, so preparation alone has to settle it.
        EXPECT_EQ (processor.getLatencySamples(), expected) << rate;
    }

    AmpSimProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setPlain (processor, AmpModule::qualityParameterId(), 3.0f);
    const auto changed = latencyAfterUpkeep (processor, 126, 48000.0);
    EXPECT_NE (changed, 126);
    EXPECT_EQ (changed, processor.getChain()->getLatencySamples());
}

TEST (RigProcessor, TheFirstBlockAfterPrepareAlreadySoundsThroughTheCabinets)
{
    for (const int preset : { -1, 0 }) // the default rig and two cabinets in parallel
    {
        AmpSimProcessor processor;
        // -1 loads nothing and leaves the processor as constructed.
        if (preset >= 0)
        {
            ASSERT_TRUE (processor.getPresetManager()->load (preset).has_value());
        }
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        fillTone (buffer, 0, 48000.0, 0.3f);
        processor.processBlock (buffer, midi);
        // Takes the peak of both channels over the whole first block. 1e-4 lies about 70 dB under
        // the 0.3 tone, so this tells sound from silence and says nothing about the right level.
        EXPECT_GT (buffer.getMagnitude (0, 512), 1.0e-4f) << preset;
    }
}

/** Holds every render of the cabinets at its start until released; releases on destruction. */
struct HeldRenders
{
    // Owned jointly by this object and the lambdas in the cabinets. A render that is still leaving
    // the gate can then finish with a live event after HeldRenders itself is gone.
    struct Gate
    {
        // `true` makes the event manual-reset: one signal frees every waiting render and lets
        // later ones straight through. An automatic reset would free one of two held cabinets and
        // leave the other waiting.
        juce::WaitableEvent release { true };
        std::atomic<int> started { 0 };
    };

    // Both members are initialised before this body runs, so the lambdas copy a gate that exists.
    // The cabinets are kept as plain pointers and have to outlive this object.
    explicit HeldRenders (std::initializer_list<CabModule*> held) : cabs (held)
    {
        for (auto* cab : cabs)
            cab->setRenderGateForTesting (
                [shared = gate] (int)
                {
                    // Counted before the wait, so started() gives the renders that have reached
                    // the gate, not those that have passed it.
                    ++shared->started;
                    shared->release.wait (-1);
                });
    }
    // An ASSERT leaves the test early, and the wait has no timeout. Releasing here frees the
    // renders in that case too, provided this object is declared after the processor and so
    // destroyed before it.
    ~HeldRenders() { letGo(); }
    void letGo()
    {
        // Runs a second time from the destructor when a test has already let go; the event then
        // simply stays signalled.
        gate->release.signal();
        for (auto* cab : cabs)
            cab->setRenderGateForTesting ({});
    }
    int started() const { return gate->started.load(); }

    std::vector<CabModule*> cabs;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

CabModule& cabOf (AmpSimProcessor& processor, const char* id)
{
    // The id has to name a module of the chain. A module of another type makes the reference cast
    // throw std::bad_cast, which fails the test at once.
    return dynamic_cast<CabModule&> (*processor.getChain()->findModule (id));
}

TEST (RigProcessor, PrepareNeverWaitsForTheCabinetsRoomsWhileTheCloseMicrophonesPlay)
{
    AmpSimProcessor processor;
    ASSERT_TRUE (processor.getPresetManager()->load (0).has_value()); // two amps and two cabinets in parallel
    // Set after the load, so that the preset cannot put its own values over the quality and the
    // rooms.
    setPlain (processor, AmpModule::qualityParameterId(), 2.0f);
    for (const char* room : { "cab.room", "cab2.room" })
        setPlain (processor, room, 1.0f);
    auto& first = cabOf (processor, "cab");
    auto& second = cabOf (processor, "cab2");
    // The hooks have to be in place before prepareToPlay starts the renders, or a room could be
    // finished before the test looks.
    HeldRenders held { &first, &second };

    // Returns with both room renders still held: nothing here waits for them.
    processor.prepareToPlay (48000.0, 512);
    // The status text follows the room render, while isReady already holds with the close
    // microphones alone. The two are checked apart because they differ at this moment.
    EXPECT_EQ (first.getRenderStatus(), "Calculating cabinet and microphones...");
    EXPECT_EQ (second.getRenderStatus(), "Calculating cabinet and microphones...");
    EXPECT_TRUE (first.isReady() && second.isReady()) << "the close microphones are rendered for the first block";
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    fillTone (buffer, 0, 48000.0, 0.3f);
    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 512), 1.0e-4f) << "the close microphones play while the rooms are built";
    EXPECT_TRUE (allFinite (buffer));

    // A second prepare while the first renders are held outdates them: they are dropped, not joined.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return held.started() == 2; }));
    // Both room renders stand in the gate by now, so the new rate outdates work that has begun,
    // not work still waiting to start.
    processor.prepareToPlay (44100.0, 512);
    held.letGo();
    // The condition also plays a block on each poll, so the audio side keeps moving and can take
    // up finished renders while the test waits.
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            runBlocks (processor, 1, 512, 44100.0);
            return first.isReady() && second.isReady() && first.getRenderStatus() == "Cabinet calculated" &&
                   second.getRenderStatus() == "Cabinet calculated";
        }));
    for (auto* cab : { &first, &second })
    {
        // Each preparation rendered the close microphones; of the rooms only the one for the rate now
        // played is installed.
        EXPECT_EQ (cab->getRenderCounts().renders, 3);
        EXPECT_EQ (cab->getRenderCounts().room, 1);
        // The counts add up per cabinet: close microphones at 48 kHz, close microphones at 44.1
        // kHz and the room at 44.1 kHz make 3 renders, and the held room at 48 kHz is the 1
        // cancelled.
        EXPECT_EQ (cab->getRenderCounts().cancelled, 1);
        EXPECT_EQ (cab->currentRequest().sampleRate, 44100.0);
    }
}

TEST (RigProcessor, ReportsTheTailOfItsChain)
{
    struct Case
    {
        const char* name;
        juce::StringArray stomps;
        // Parameter ids with plain values in the parameter's own unit, such as 500 for a delay
        // time in milliseconds; setPlain normalises them.
        std::vector<std::pair<const char*, float>> settings;
        // Limits in seconds, both included. They leave room for the tails of the other devices:
        // ten repeats of 500 ms give 5 s, and the case allows up to 7 s. A chain adds its tails,
        // so delay into reverb starts at 5 + 5 = 10 s.
        double atLeast, atMost;
        bool offline = false; // renders the cabinets inside prepare
    };
    // Echoes at 50 % feedback fall 6 dB each: 60 dB take ten repeats.
    const Case cases[] = {
        { "amp and cab only", {}, {}, 0.0, 0.5 },
        { "delay of 500 ms at 50 %", { "delay" }, { { "delay.time", 500.0f }, { "delay.feedback", 50.0f } }, 5.0, 7.0 },
        { "reverb at full size", { "reverb" }, { { "reverb.size", 10.0f } }, 5.0, 10.0 },
        { "delay into reverb",
          { "delay", "reverb" },
          { { "delay.time", 500.0f }, { "delay.feedback", 50.0f }, { "reverb.size", 10.0f } },
          10.0,
          17.0 },
        { "a bypassed delay",
          { "delay" },
          { { "delay.time", 2000.0f }, { "delay.feedback", 90.0f }, { "delay.bypass", 1.0f } },
          0.0,
          0.5 },
        { "a reverb mixed out", { "reverb" }, { { "reverb.size", 10.0f }, { "reverb.mix", 0.0f } }, 0.0, 0.5 },
        { "the longest echo, capped",
          { "delay" },
          { { "delay.time", 2000.0f }, { "delay.feedback", 95.0f } },
          20.0,
          60.0 },
        { "a room around the cabinet", {}, { { "cab.room", 2.0f }, { "cab.roomMix", 50.0f } }, 0.3, 10.0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AmpSimProcessor processor;
        // Given for every case, the empty list included, so that no stomp of the default rig
        // brings a tail of its own.
        processor.getChain()->setStomps (c.stomps);
        for (const auto& [id, value] : c.settings)
            setPlain (processor, id, value);
        // Has to come before prepareToPlay. The tail is read right after it, and only an offline
        // preparation has the room rendered by then.
        processor.setNonRealtime (c.offline);
        processor.prepareToPlay (48000.0, 512);
        EXPECT_GE (processor.getTailLengthSeconds(), c.atLeast);
        // The upper limit matters most for the longest echo: at 95 % a repeat falls about 0.45 dB,
        // so 60 dB would take some 135 repeats of 2 s, about 270 s, where at most 60 s may be
        // reported.
        EXPECT_LE (processor.getTailLengthSeconds(), c.atMost);
    }
}

TEST (RigProcessor, EveryParameterReportsAFiniteNormalisedValueAndText)
{
    // Hosts store, automate and show these: a choice of a single position once reported 0/0.
    AmpSimProcessor processor;
    // The processor is never prepared here, as a host may list and read parameters before it
    // starts audio.
    for (auto* parameter : processor.getParameters())
    {
        // A parameter without an id is named in failure messages by its display name instead.
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged != nullptr ? ranged->getParameterID() : parameter->getName (64);
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << id;
        EXPECT_TRUE (std::isfinite (parameter->getDefaultValue())) << id;
        // Moves each parameter to the top of its range and reads it back. Where a choice has one
        // position, the span from first to last entry is zero, and a plain division by it gives 0
        // / 0, a NaN.
        parameter->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << id;
        EXPECT_TRUE (parameter->getCurrentValueAsText().isNotEmpty()) << id;
    }
}

TEST (RigProcessor, HostileParameterValuesAndInputNeverReachTheOutput)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        // Empty leaves the parameters alone, just as an empty `input` leaves the tone alone; each
        // case fills one of the two.
        std::optional<float> everyParameter; // normalised, as a host sends it
        std::optional<float> input; // in every sample of the first blocks
        bool oneSample = false; // only in the first sample of those blocks
        bool playsAgain = true; // the tone sounds once the bad input has passed
    };
    const Case cases[] = {
        { "every parameter NaN", nan, {} },
        { "every parameter +inf", inf, {} },
        { "every parameter -inf", -inf, {} },
        { "NaN input", {}, nan },
        { "+inf input", {}, inf },
        { "-inf input", {}, -inf },
        { "one NaN sample per block", {}, nan, true },
        { "huge input", {}, 1.0e30f, false, false }, // its echoes ring on for seconds, but finite
    };
    for (const int preset : { -1, 0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + ", preset " + juce::String (preset));
            AmpSimProcessor processor;
            if (preset >= 0)
            {
                ASSERT_TRUE (processor.getPresetManager()->load (preset).has_value());
            }
            processor.prepareToPlay (48000.0, 256);
            // Sent after prepareToPlay, so the values arrive at a rig that is ready to play, with
            // smoothers and filters already set up.
            if (c.everyParameter)
                for (auto* parameter : processor.getParameters())
                    parameter->setValueNotifyingHost (*c.everyParameter);

            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            bool finite = true;
            float lastLevel = 0.0f;
            // 200 blocks of 256 samples last about 1.07 s. The bad input fills the first 20, about
            // 107 ms, which leaves some 0.96 s of clean tone for the rig to recover.
            for (int b = 0; b < 200; ++b)
            {
                fillTone (buffer, b * 256, 48000.0, 0.3f);
                if (c.input && b < 20)
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < (c.oneSample ? 1 : 256); ++i)
                            buffer.setSample (ch, i, *c.input);
                processor.processBlock (buffer, midi);
                // Once false it stays false, so one bad sample in any block fails the case even if
                // later blocks are finite.
                finite = finite && allFinite (buffer);
                // Overwritten by every block, so the level tested below is that of the last one,
                // long after the bad input.
                lastLevel = buffer.getMagnitude (0, 256);
                // Upkeep runs every tenth block, about every 53 ms of audio, so repairs made there
                // take part as they would in use.
                if (b % 10 == 0)
                    static_cast<juce::Timer&> (processor).timerCallback();
            }
            EXPECT_TRUE (finite);
            // Parameter cases only have to stay finite: with every parameter forced to the same
            // extreme, silence is a fair result.
            if (c.input && c.playsAgain)
            {
                EXPECT_GT (lastLevel, 1.0e-4f) << "the rig plays again after the bad input";
            }
        }
}

TEST (RigProcessor, ANaNReadsAsTheDefaultOfTheQualityAndOfEveryBypass)
{
    // Each reader is asked at once, before a block or an upkeep could repair the value: Standard for
    // the quality (after High was chosen), off for every bypass (after each was on). A host's NaN
    // reaches a switch's value as it is; the quality choice snaps a host's NaN to its first entry
    // itself, so its NaN is left in the tree's value directly.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    AmpSimProcessor processor;
    setPlain (processor, "amp.powerEngine", 0.0f); // a power stage that leaves the load to the cabinet
    processor.prepareToPlay (48000.0, 256);
    auto& chain = *processor.getChain();
    auto* amp = dynamic_cast<AmpModule*> (chain.findModule ("amp"));
    auto* amp2 = dynamic_cast<AmpModule*> (chain.findModule ("amp2"));
    auto* cab = dynamic_cast<CabModule*> (chain.findModule ("cab"));
    auto* drive = dynamic_cast<CircuitPedalModule*> (chain.findModule ("overdrive"));
    ASSERT_TRUE (amp != nullptr && amp2 != nullptr && cab != nullptr && drive != nullptr);
    // The value while the amp plays serves as the reference for the end of the test. It has to be
    // above zero, or the 0 expected for a bypassed amp would prove nothing.
    const float impedancePlaying = cab->currentRequest().sourceImpedance;
    ASSERT_GT (impedancePlaying, 0.0f) << "the amp in front sets the cabinet's source impedance";

    struct Reader
    {
        const char* name;
        // Called once per quality. The lambdas hold references to the locals above, so each call
        // reads the present state.
        std::function<int()> read;
    };
    const Reader qualityReaders[] = {
        { "first amp", [&] { return amp->requestedQuality(); } },
        { "second amp", [&] { return amp2->requestedQuality(); } },
        { "cabinet", [&] { return cab->currentRequest().quality; } },
        { "circuit pedal",
          [&]
          {
              drive->prepare (48000.0, 256); // builds the engine for the quality it reads
              // -1 equals neither expected quality, so a missing engine fails the comparison
              // instead of being dereferenced.
              return drive->getCurrentEngine() != nullptr ? drive->getCurrentEngine()->key.quality : -1;
          } },
    };
    // 2 differs from the default 1, so a reader that ignores the parameter and always answers the
    // default fails here, before the NaN is tried.
    setPlain (processor, AmpModule::qualityParameterId(), 2.0f);
    for (const auto& reader : qualityReaders)
        EXPECT_EQ (reader.read(), 2) << reader.name << " follows the quality";
    processor.getParameterState().getRawParameterValue (AmpModule::qualityParameterId())->store (nan);
    for (const auto& reader : qualityReaders)
        EXPECT_EQ (reader.read(), 1) << reader.name << " reads Standard";

    for (const auto& module : chain.getModules())
    {
        if (!module->getInfo().hasBypass())
            continue;
        const auto id = parameterId (module->getInfo().id, "bypass");
        // Switched on first: a bypass that was already off would read 0 after the NaN without
        // showing that the NaN was handled.
        setPlain (processor, id, 1.0f);
        ASSERT_TRUE (chain.bypassFor (*module)) << id;
        EXPECT_EQ (chain.bypassFor (*module).load(), 1.0f) << id;
        if (module.get() == amp)
        {
            // Checked inside the loop, while the first amp's bypass is on; the NaN sent next ends
            // that state.
            EXPECT_EQ (cab->currentRequest().sourceImpedance, 0.0f) << "a bypassed amp sets none";
        }
        processor.getParameterState().getParameter (id)->setValueNotifyingHost (nan);
        EXPECT_EQ (chain.bypassFor (*module).load(), 0.0f) << id;
    }
    // No bypass was set back by hand, so the last thing sent to the amp's was the NaN. The cabinet
    // has to treat it as off, just as bypassFor does.
    EXPECT_EQ (cab->currentRequest().sourceImpedance, impedancePlaying) << "the amp in front plays again";
}

TEST (RigProcessor, ARateOfZeroPlaysFiniteAudioAt48kHz)
{
    AmpSimProcessor processor;
    processor.prepareToPlay (0.0, 256);
    EXPECT_EQ (processor.getBlownLayer().getSampleRate(), 48000.0);
    EXPECT_EQ (processor.getRecorder().getSampleRate(), 48000.0);
    // The same 156 samples as a preparation at 48 kHz, so the fallback rate reaches the latency as
    // well as the layer and the recorder.
    EXPECT_EQ (processor.getLatencySamples(), 156);
    // Brings the blown layer into the signal, whose fades and decays depend on the sample rate and
    // would suffer from a zero.
    processor.setAmpsBlown (true);
    EXPECT_TRUE (runBlocks (processor, 20, 256, 48000.0));
}

TEST (RigProcessor, OnlyASilencePauseValueOfOneKeepsTheRigRunning)
{
    for (const char* value : { "1", "true", "0" })
    {
        // Set only around the constructor, which is where the value has to be read, and removed at
        // once so that the next processor and later tests do not inherit it.
        setenv ("BRASKO_NO_SILENCE_PAUSE", value, 1);
        AmpSimProcessor processor;
        unsetenv ("BRASKO_NO_SILENCE_PAUSE");
        processor.getChain()->setStomps ({}); // no delay or reverb tail to wait for
        processor.prepareToPlay (48000.0, 512);
        // 400 blocks of 512 samples are 204800 samples, about 4.3 s at 48 kHz.
        runBlocks (processor, 400, 512, 48000.0, false); // more than two seconds of silence after the cabinet's tail
        // "true" and "0" both expect a pause; only the exact text "1" expects the chain to keep
        // running.
        EXPECT_EQ (processor.getChain()->isPausedForSilence(), juce::String (value) != "1") << value;
    }
}

TEST (BlownAmpLayer, FadesInAndOutOver30Milliseconds)
{
    BlownAmpLayer layer;
    layer.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, 720);
    buffer.clear();
    EXPECT_FALSE (layer.isActive (false));

    // 30 ms at 48 kHz are 1440 samples, so 720 take the fade halfway, to 0.5. The last two
    // arguments say whether the amp is blown and whether a burst starts with this block.
    layer.process (buffer, 720, true, true);
    EXPECT_NEAR (layer.getLevel(), 0.5f, 0.01f);
    layer.process (buffer, 720, true, false);
    EXPECT_NEAR (layer.getLevel(), 1.0f, 0.01f);
    // A hundred samples beyond the end of the fade: the level has to stop at exactly 1, where the
    // steps before allow for rounding.
    layer.process (buffer, 100, true, false);
    EXPECT_EQ (layer.getLevel(), 1.0f); // held at full depth

    layer.process (buffer, 720, false, false);
    EXPECT_NEAR (layer.getLevel(), 0.5f, 0.01f);
    // Still active though no longer blown. A caller that stopped at the change of state would cut
    // the fade-out short with a jump.
    EXPECT_TRUE (layer.isActive (false));
    layer.process (buffer, 720, false, false);
    EXPECT_NEAR (layer.getLevel(), 0.0f, 0.01f);
    layer.process (buffer, 100, false, false);
    EXPECT_EQ (layer.getLevel(), 0.0f);
    EXPECT_FALSE (layer.isActive (false));
}

TEST (BlownAmpLayer, SilenceWhileBlownYieldsHumCracklesAndTheBurst)
{
    BlownAmpLayer layer;
    layer.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, 4800);
    buffer.clear();
    layer.process (buffer, 4800, true, true);

    EXPECT_GT (buffer.getMagnitude (0, 0, 4800), 0.05f); // the burst starts at 0.6
    EXPECT_LT (buffer.getMagnitude (0, 0, 4800), 1.0f);
    // From 0.6 the burst falls to 0.6 * exp(-100 / 90), about 0.2, which is below the limit of
    // 0.24.
    EXPECT_LT (layer.getBurstLevel(), 0.6f * 0.4f); // 100 ms of a 90 ms decay
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)); // one set of values per sample

    // Without a burst only hum and crackles remain: small.
    const auto before = layer.getBurstLevel();
    // Ten rounds are another second, over eleven time constants, and take the burst from about 0.2
    // to a few millionths. It then cannot account for the level measured next.
    for (int round = 0; round < 10; ++round)
        layer.process (buffer, 4800, true, false);
    EXPECT_LT (layer.getBurstLevel(), before);
    // The rounds above used the same buffer again and again, so it is emptied to measure a single
    // pass.
    buffer.clear();
    layer.process (buffer, 4800, true, false);
    EXPECT_GT (buffer.getMagnitude (0, 0, 4800), 0.005f);
    EXPECT_LT (buffer.getMagnitude (0, 0, 4800), 0.3f);
}

TEST (RigProcessor, ASecondBlowReportDoesNotRestartTheBurst)
{
    AmpSimProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setAmpsBlown (true);
    // The report only raises a flag; the audio side takes it when it processes, which is why it is
    // gone after the blocks below.
    EXPECT_TRUE (processor.blowPending.load());
    runBlocks (processor, 40, 256, 48000.0, false);
    EXPECT_FALSE (processor.blowPending.load());
    const auto decayed = processor.getBlownLayer().getBurstLevel();
    EXPECT_LT (decayed, 0.6f);

    processor.setAmpsBlown (true);
    // The amps count as blown already, so the repeated report must not raise the flag. Otherwise
    // the next block would start the burst at 0.6 again.
    EXPECT_FALSE (processor.blowPending.load());
    runBlocks (processor, 1, 256, 48000.0, false);
    EXPECT_LT (processor.getBlownLayer().getBurstLevel(), decayed);

    processor.setAmpsBlown (false);
    // 2560 samples exceed the 1440 of the fade-out, so the level is exactly zero.
    runBlocks (processor, 10, 256, 48000.0, false);
    EXPECT_EQ (processor.getBlownLayer().getLevel(), 0.0f);
}

TEST (RigProcessor, ClicksComeAfterTheRecorderAndAreNeverRecorded)
{
    // No host transport: the metronome keeps its own 120 bpm while the recorder runs.
    AmpSimProcessor processor;
    processor.getMetronome().enabled = true;
    processor.prepareToPlay (48000.0, 256);
    // Track 0 with a count-in of zero samples, so the tape runs from the first block.
    processor.getRecorder().record (0, 0);

    // 61440 samples hold the beats at 0, 24000 and 48000 and the quiet stretch after the last,
    // which ends at 56000.
    juce::AudioBuffer<float> output (2, 256 * 240);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 240; ++b)
    {
        // processBlock works in place, so without this the clicks of one block would be fed in and
        // recorded as the input of the next.
        block.clear();
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, b * 256, block, ch, 0, 256);
    }

    // Clicks at every beat, 24000 samples apart; the silent rig itself adds nothing near them.
    for (int beat : { 0, 24000, 48000 })
    {
        EXPECT_GT (output.getMagnitude (0, beat, 400), 0.01f) << beat;
        EXPECT_LT (output.getMagnitude (0, beat + 4000, 4000), 0.01f) << beat;
    }
    // Shows that the tape really ran; an empty track would pass the check for quiet peaks as well.
    EXPECT_GT (processor.getRecorder().getLengthSamples (0), 40000);
    for (auto peak : processor.getRecorder().getOverview (0, 4000))
        ASSERT_LT (peak, 0.01f); // a click would reach 0.1
}

TEST (RigProcessor, ACountInClicksWithTheMetronomeOffAndOfflineNothingFollowsTheRig)
{
    AmpSimProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    // A count-in of 48000 samples is one second, two beats at 120 bpm. The 20 blocks below reach
    // only 5120 samples, so the first click sounds and the recorder is still counting.
    processor.getRecorder().record (0, 48000);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        block.clear();
        processor.processBlock (block, midi);
        loudest = std::max (loudest, block.getMagnitude (0, 256));
    }
    EXPECT_EQ (processor.getRecorder().getState(), TapeRecorder::countingIn);
    EXPECT_GT (loudest, 0.01f);

    // Offline: no blown layer, no recorder, no clicks.
    processor.setNonRealtime (true);
    processor.getMetronome().enabled = true;
    processor.setAmpsBlown (true);
    // Taken after the switch to offline, so any later movement comes from the offline blocks.
    const auto position = processor.getRecorder().getPosition();
    for (int b = 0; b < 20; ++b)
    {
        block.clear();
        processor.processBlock (block, midi);
        ASSERT_LT (block.getMagnitude (0, 256), 1.0e-3f) << b;
    }
    EXPECT_EQ (processor.getRecorder().getPosition(), position);
    EXPECT_EQ (processor.getBlownLayer().getLevel(), 0.0f);
}

TEST (RigProcessor, ProcessingBlownAndRecordingAllocatesNothing)
{
    AmpSimProcessor processor;
    PlayingAt120 host;
    processor.setPlayHead (&host);
    processor.getMetronome().enabled = true;
    processor.prepareToPlay (48000.0, 256);
    processor.getRecorder().record (1, 0);
    // Two blocks run before counting, so one-time work at the start is not counted.
    runBlocks (processor, 2, 256, 48000.0);
    // Reported after those blocks, so the start of the burst and the fade-in fall inside the
    // counted ones.
    processor.setAmpsBlown (true);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::size_t traffic = 0;
    {
        nq::test::AllocationCounter counter;
        for (int b = 0; b < 100; ++b)
        {
            fillTone (buffer, b * 256, 48000.0);
            processor.processBlock (buffer, midi);
        }
        // Read into a plain number inside the scope, before gtest does work of its own that may
        // allocate.
        traffic = counter.count();
    }
    EXPECT_EQ (traffic, 0u);
}
} // namespace
