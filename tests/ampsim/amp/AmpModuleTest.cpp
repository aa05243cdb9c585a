/*
 * Tests the amp module as a whole: its parameters and how raw values are clamped, the exchange of
 * one engine for another while audio plays, the handling of runaway samples, and the values that
 * reach the filters. The usual path is to write a raw parameter, call prepare or
 * updateOnMessageThread so that an engine is built, send blocks through processBlock, and look at
 * the active engine through AmpModuleProbe. updateOnMessageThread also clears away a replaced
 * engine once the audio side has finished with it, so the order of upkeep and blocks matters. A
 * higher engine id means a later build.
 */
#include "AmpModuleProbe.h"
#include "AmpTestHost.h"

#include "nq/ampsim/power/CoupledPowerBackend.h"
#include "nq/ampsim/power/PowerStageBackends.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using nq::ampsim::AmpEngineBuilder;
using nq::ampsim::AmpModel;
using nq::ampsim::AmpModule;
using nq::ampsim::AmpModuleProbe;
using nq::ampsim::test::AmpTestHost;
using nq::ampsim::test::modelIndexOf;
using nq::ampsim::silenceRunaway;
using nq::ampsim::test::processBlock;

namespace
{
// Uniform noise from -level up to level. The same seed gives the same samples, so a test can feed
// two amps alike and repeat itself from run to run.
std::vector<float> noise (size_t n, unsigned seed, float level = 1.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-level, level);
    std::vector<float> out (n);
    for (auto& x : out)
        x = sample (random);
    return out;
}

} // namespace

TEST (AmpModule, IdentityAndParameters)
{
    AmpTestHost host;
    EXPECT_EQ (host.amp (0).getInfo().id, "amp");
    EXPECT_EQ (host.amp (1).getInfo().id, "amp2");
    EXPECT_EQ (host.amp (1).getInfo().name, "Amp B");
    EXPECT_EQ (host.amp (0).getInfo().type, nq::ampsim::ModuleInfo::Type::amp);
    EXPECT_FALSE (host.amp (0).getInfo().stereo);

    ASSERT_NE (host.parameter ("amp.quality"), nullptr);
    EXPECT_EQ (host.parameter ("amp2.quality"), nullptr);
    EXPECT_EQ (host.parameter ("amp2.powerEngine")->getName (100), "Amp B Power stage model");
    EXPECT_EQ (host.parameter ("amp.powerEngine")->getName (100), "Amp Power stage model");

    struct Dial
    {
        const char* name;
        float defaultValue;
    };
    for (const auto& dial :
         { Dial { "gain", 5 }, Dial { "bass", 5 }, Dial { "mid", 5 }, Dial { "treble", 6 }, Dial { "presence", 5 },
           Dial { "resonance", 4 }, Dial { "master", 5 }, Dial { "tight", 5 } })
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (host.parameter (juce::String ("amp2.") + dial.name));
        ASSERT_NE (p, nullptr) << dial.name;
        EXPECT_EQ (p->get(), dial.defaultValue) << dial.name;
        EXPECT_EQ (p->range.start, 0.0f);
        EXPECT_EQ (p->range.end, 10.0f);
        EXPECT_FLOAT_EQ (p->range.interval, 0.1f);
    }

    auto* model = dynamic_cast<juce::AudioParameterChoice*> (host.parameter ("amp.model"));
    ASSERT_NE (model, nullptr);
    const auto& models = host.amp().getModels();
    ASSERT_EQ (model->choices.size(), (int)models.size());
    EXPECT_EQ (model->choices[0], "Tweed 59");
    EXPECT_EQ (model->choices[model->choices.size() - 1], "Amp Builder");
    EXPECT_EQ (models.back().id, "custom");
    EXPECT_EQ (host.amp().getCustomModelIndex(), (int)models.size() - 1);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (host.parameter ("amp.powerEngine"))->choices[0], "Classic");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (host.parameter ("amp.quality"))->getIndex(), 1);
    // The parameter offers three channels whatever the model; requestedChannelIndex cuts the
    // choice down to those the model has.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (host.parameter ("amp.channel"))->choices.size(), 3);
}

TEST (AmpModule, RequestedSelectionsAreClamped)
{
    AmpTestHost host;
    auto& amp = host.amp();

    // The fraction is cut off, not rounded, and the result is held between 0 and 2: 2.7 gives 2,
    // 0.9 gives 0 and 3.0 gives 2.
    for (const auto& [raw, expected] :
         std::vector<std::pair<float, int>> { { 2.7f, 2 }, { 3.0f, 2 }, { -1.0f, 0 }, { 0.9f, 0 } })
    {
        host.raw ("amp.quality") = raw;
        EXPECT_EQ (amp.requestedQuality(), expected) << raw;
        EXPECT_EQ (host.amp (1).requestedQuality(), expected) << "the second amp reads the same quality";
    }
    amp.setNonRealtime (true);
    // Offline rendering raises the quality to 3, a level the parameter cannot reach, since it is
    // held at 2.
    EXPECT_EQ (amp.requestedQuality(), 3);
    amp.setNonRealtime (false);

    const int backends = (int)nq::ampsim::PowerStageBackends::all().size();
    for (const auto& [raw, expected] :
         std::vector<std::pair<float, int>> { { -1.0f, 0 }, { 0.0f, 0 }, { 50.0f, backends - 1 } })
    {
        host.raw ("amp.powerEngine") = raw;
        EXPECT_EQ (amp.requestedBackendIndex(), expected) << raw;
    }

    // "Channel 3" on a model with two channels plays its second; on a single-channel model its only one.
    host.raw ("amp.channel") = 2.0f;
    EXPECT_EQ (amp.requestedChannelIndex (modelIndexOf (amp, "tweed-59")), 1);
    EXPECT_EQ (amp.requestedChannelIndex (modelIndexOf (amp, "nq-studio-clean-40")), 0);
    host.raw ("amp.channel") = -3.0f;
    EXPECT_EQ (amp.requestedChannelIndex (0), 0);

    host.raw ("amp.model") = 1000.0f;
    EXPECT_EQ (amp.requestedModelIndex(), amp.getCustomModelIndex());
    host.raw ("amp.model") = -2.0f;
    EXPECT_EQ (amp.requestedModelIndex(), 0);

    // The choice runs opposite to the question: index 0 is the tube rectifier, 1 is not.
    host.raw ("amp.rectifier") = 1.0f;
    EXPECT_FALSE (amp.requestedTubeRectifier());
    host.raw ("amp.rectifier") = 0.0f;
    EXPECT_TRUE (amp.requestedTubeRectifier());
}

TEST (AmpModule, OversamplingFollowsQualityRateAndModelMinimum)
{
    struct Row
    {
        double rate;
        int factors[3]; // quality 1, 2, 3 (0 equals 1)
    };
    // A doubled rate halves the factors, which end at 1: quality 1 is 2 at 48 kHz, 1 at 96 kHz and
    // still 1 at 192 kHz.
    for (const auto& row : { Row { 44100, { 2, 4, 8 } }, Row { 48000, { 2, 4, 8 } }, Row { 96000, { 1, 2, 4 } },
                             Row { 192000, { 1, 1, 2 } } })
    {
        EXPECT_EQ (AmpModule::oversamplingFor (0, row.rate), row.factors[0]) << row.rate;
        for (int q = 1; q <= 3; ++q)
            EXPECT_EQ (AmpModule::oversamplingFor (q, row.rate), row.factors[q - 1]) << row.rate << " quality " << q;
    }
    // The last argument is the lowest inner rate the model asks for. 200000 / 44100 = 4.5 goes up
    // to the next power of two, 8, on qualities 1 to 3.
    for (int q = 1; q <= 3; ++q)
        EXPECT_EQ (AmpEngineBuilder::oversamplingFor (q, 44100.0, 200000.0), 8) << q;
    // Quality 0 ignores the model's minimum and keeps its own factor of 2.
    EXPECT_EQ (AmpEngineBuilder::oversamplingFor (0, 44100.0, 200000.0), 2);
    EXPECT_EQ (AmpEngineBuilder::oversamplingFor (1, 48000.0, 176400.0), 4);
}

TEST (AmpModule, GuardPassesOneHundredAndSilencesAnythingBeyond)
{
    struct Case
    {
        float sample;
        bool silenced;
    };
    // nextafter gives the first float above 100, so the limit is tested to the last bit. NAN needs
    // its own case: it fails every ordered comparison, and a plain test for being above 100 would
    // let it pass.
    for (const auto& c :
         { Case { 100.0f, false }, Case { -100.0f, false }, Case { std::nextafter (100.0f, 200.0f), true },
           Case { INFINITY, true }, Case { NAN, true } })
    {
        std::vector<float> block { 0.5f, c.sample, -0.25f };
        EXPECT_EQ (silenceRunaway (block), c.silenced) << c.sample;
        if (c.silenced)
            EXPECT_EQ (block, (std::vector<float> { 0.0f, 0.0f, 0.0f }));
        else
            EXPECT_EQ (block[0], 0.5f);
    }
}

TEST (AmpModule, ChannelChangeCrossfadesFifteenMillisecondsFromTheOldEngine)
{
    struct Row
    {
        double rate;
        int block;
        // 15 ms at 44.1 kHz are 661.5 samples, rounded up to 662: blocks of 331 finish the fade in
        // two, blocks of 330 reach 660 and leave it running.
        bool doneAfterTwoBlocks;
    };
    // 662 samples at 44.1 kHz, 720 at 48 kHz: two blocks of exactly half end the fade, one sample less does not.
    for (const auto& row :
         { Row { 44100, 331, true }, Row { 44100, 330, false }, Row { 48000, 360, true }, Row { 48000, 359, false } })
    {
        SCOPED_TRACE (row.rate);
        // The reference gets the same input and stays on the old channel, so its output shows what
        // the old engine alone would play.
        AmpTestHost host, reference;
        for (auto* h : { &host, &reference })
        {
            h->raw ("amp.model") = 0.0f; // tweed-59, two channels
            h->amp().prepare (row.rate, row.block);
        }
        const auto input = noise ((size_t)row.block, 7, 0.3f);
        for (int warm = 0; warm < 3; ++warm)
            for (auto* h : { &host, &reference })
            {
                auto block = input;
                processBlock (h->amp(), block);
            }

        const int firstId = AmpModuleProbe (host.amp()).engines().getActive()->id;
        host.raw ("amp.channel") = 1.0f;
        host.amp().updateOnMessageThread();
        ASSERT_NE (AmpModuleProbe (host.amp()).engines().getActive()->id, firstId);
        EXPECT_EQ (host.amp().getActiveChannelIndex(), 1);

        auto faded = input, old = input;
        processBlock (host.amp(), faded);
        processBlock (reference.amp(), old);
        EXPECT_EQ (faded[0], old[0]) << "the first faded sample is the old engine's";
        EXPECT_NE (faded.back(), old.back());

        // The old engine is destroyed only after the fade has ended and the upkeep has run.
        host.amp().updateOnMessageThread();
        // After the first block the fade is only about half done, so the upkeep must leave the old
        // engine alone in all four rows.
        EXPECT_TRUE (AmpModuleProbe (host.amp()).engines().hasRetired());
        auto second = input;
        processBlock (host.amp(), second);
        host.amp().updateOnMessageThread();
        EXPECT_EQ (AmpModuleProbe (host.amp()).engines().hasRetired(), !row.doneAfterTwoBlocks);
    }
}

TEST (AmpModule, SecondRebuildWaitsForTheFadeAndTheUpkeep)
{
    AmpTestHost host;
    auto& amp = host.amp();
    amp.prepare (48000.0, 256);
    auto block = noise (256, 3, 0.2f);
    processBlock (amp, block);
    const int first = AmpModuleProbe (amp).engines().getActive()->id;

    host.raw ("amp.channel") = 1.0f;
    amp.updateOnMessageThread();
    const int second = AmpModuleProbe (amp).engines().getActive()->id;
    EXPECT_GT (second, first);
    processBlock (amp, block);

    host.raw ("amp.channel") = 0.0f;
    amp.updateOnMessageThread();
    // While an engine is still fading, the upkeep puts the new request off instead of building a
    // third engine.
    EXPECT_EQ (AmpModuleProbe (amp).engines().getActive()->id, second) << "the retired engine still fades";

    // The fade lasts 720 samples at 48 kHz. One block of 256 has played since the swap and three
    // more make 1024, enough to end it.
    for (int i = 0; i < 3; ++i)
        processBlock (amp, block);
    // One upkeep does both jobs: it frees the faded engine and builds the one for channel 0, whose
    // request was still pending in the parameter.
    amp.updateOnMessageThread();
    EXPECT_GT (AmpModuleProbe (amp).engines().getActive()->id, second);
    EXPECT_EQ (amp.getActiveChannelIndex(), 0);
}

TEST (AmpModule, SwapWhileBypassedNeedsNoFade)
{
    AmpTestHost host;
    auto& amp = host.amp();
    amp.prepare (48000.0, 128);
    auto block = noise (128, 5, 0.2f);
    processBlock (amp, block);
    host.raw ("amp.channel") = 1.0f;
    amp.updateOnMessageThread();
    ASSERT_TRUE (AmpModuleProbe (amp).engines().hasRetired());

    float* channels[] = { block.data() };
    amp.processBypassed (juce::dsp::AudioBlock<float> (channels, 1, block.size()));
    amp.updateOnMessageThread();
    // A bypassed amp sounds neither engine, so the old one can go after this single block of 128
    // samples, far short of the 720 a fade takes.
    EXPECT_FALSE (AmpModuleProbe (amp).engines().hasRetired()) << "acknowledged in the same block";

    // Back in the chain the new engine plays at once: a further change rebuilds without waiting.
    processBlock (amp, block);
    host.raw ("amp.channel") = 0.0f;
    const int before = AmpModuleProbe (amp).engines().getActive()->id;
    amp.updateOnMessageThread();
    EXPECT_GT (AmpModuleProbe (amp).engines().getActive()->id, before);
}

TEST (AmpModule, SpeakerLoadsRebuildOnlyABackendThatModelsThem)
{
    AmpTestHost host;
    auto& amp = host.amp();
    host.raw ("amp.powerEngine") = 0.0f; // classic
    amp.prepare (48000.0, 128);
    const int id = AmpModuleProbe (amp).engines().getActive()->id;
    const int serial = AmpModuleProbe (amp).getSpeakerLoadSerial();

    amp.setSpeakerLoads ({ nq::ampsim::SpeakerLoadSpec {} });
    EXPECT_EQ (AmpModuleProbe (amp).getSpeakerLoadSerial(), serial + 1);
    amp.setSpeakerLoads ({ nq::ampsim::SpeakerLoadSpec {} });
    EXPECT_EQ (AmpModuleProbe (amp).getSpeakerLoadSerial(), serial + 1) << "an equal list changes nothing";
    amp.updateOnMessageThread();
    // The classic backend does not model the speaker, so the engine stays the same one although
    // the serial has moved.
    EXPECT_EQ (AmpModuleProbe (amp).engines().getActive()->id, id);
    EXPECT_FALSE (amp.modelsSpeakerLoad());
    EXPECT_EQ (amp.getActivePowerBackend(), "legacy");
    EXPECT_FALSE (amp.isPowerBackendFallback());
}

TEST (AmpModule, SpeakerLoadsReachTheCoupledBackend)
{
    AmpTestHost host;
    auto& amp = host.amp();
    host.raw ("amp.powerEngine") = 1.0f;
    amp.prepare (48000.0, 128);
    ASSERT_EQ (amp.getActivePowerBackend(), "coupled");
    EXPECT_FALSE (amp.isPowerBackendFallback());
    EXPECT_TRUE (amp.modelsSpeakerLoad());
    // Looks the active engine up on each call, because the upkeep replaces it and a kept pointer
    // would go stale. Gives -1 if the backend is another type.
    auto statesOfActive = [&]
    {
        const auto* coupled = dynamic_cast<const nq::ampsim::CoupledPowerBackend*> (
            &AmpModuleProbe (amp).engines().getActive()->getBackend());
        return coupled != nullptr ? coupled->getStage().getStateCount() : -1;
    };
    EXPECT_EQ (statesOfActive(), 6) << "no cabinet: one default speaker";

    const int id = AmpModuleProbe (amp).engines().getActive()->id;
    amp.setSpeakerLoads (
        { nq::ampsim::SpeakerLoadSpec {}, nq::ampsim::SpeakerLoadSpec { 3.2, 1e-4, 80.0, 5.0, 0.5, 4.0 } });
    amp.updateOnMessageThread();
    EXPECT_GT (AmpModuleProbe (amp).engines().getActive()->id, id);
    // The second speaker load adds three states: six with one speaker, nine with two.
    EXPECT_EQ (statesOfActive(), 9);
}

TEST (AmpModule, WithoutAnEngineTheBlockPassesUnchanged)
{
    AmpTestHost host;
    auto block = noise (64, 9, 0.5f);
    const auto input = block;
    // prepare has not been called, so there is no engine; the block must come back bit for bit and
    // the latency is 0.
    processBlock (host.amp(), block);
    EXPECT_EQ (block, input);
    EXPECT_EQ (host.amp().getLatencySamples(), 0);

    // A channel that is missing or has no stages builds no engine.
    AmpModel model = host.amp().getModels().front();
    AmpEngineBuilder builder;
    nq::ampsim::AmpEngineRequest request;
    request.channelIndex = 5;
    EXPECT_EQ (builder.build (model, request), nullptr);
    request.channelIndex = 0;
    model.channels[0].stages.clear();
    EXPECT_EQ (builder.build (model, request), nullptr);
}

TEST (AmpModule, ProcessingBypassAndResetAllocateNothing)
{
    AmpTestHost host;
    auto& amp = host.amp();
    amp.prepare (48000.0, 256);
    auto block = noise (256, 11, 0.5f);
    processBlock (amp, block);
    host.raw ("amp.channel") = 1.0f;
    amp.updateOnMessageThread();

    // The references are fetched before the counter starts, so that looking parameters up by name
    // stays out of the count.
    auto& bass = host.raw ("amp.bass");
    auto& presence = host.raw ("amp.presence");
    auto& gain = host.raw ("amp.gain");
    amp.setDiagnosticsEnabled (true);

    nq::test::AllocationCounter counter;
    processBlock (amp, block); // crossfades two engines
    bass = 2.0f;
    presence = 9.0f;
    processBlock (amp, block);
    // A turned gain pot retabulates the next stage's grid a part a block.
    gain = 9.0f;
    for (int b = 0; b < 10; ++b)
        processBlock (amp, block);
    float* channels[] = { block.data() };
    amp.processBypassed (juce::dsp::AudioBlock<float> (channels, 1, block.size()));
    amp.reset();
    EXPECT_EQ (counter.count(), 0u);
}

TEST (AmpModule, EveryBuiltInAmpStaysFiniteAtFullGainOnEveryQuality)
{
    AmpTestHost host;
    auto& amp = host.amp();
    host.raw ("amp.gain") = 10.0f;
    host.raw ("amp.master") = 10.0f;
    host.raw ("amp.bright") = 1.0f;
    const auto input = noise (4096, 13, 1.0f);
    const int backends = (int)nq::ampsim::PowerStageBackends::all().size();
    const int builtIn = amp.getCustomModelIndex();
    // The custom slot follows the built-in models, so its index is their number. The fixed 24
    // makes the test speak up when a model is added or removed.
    ASSERT_EQ (builtIn, 24);
    for (int backend = 0; backend < backends; ++backend)
        for (int quality = 0; quality <= 3; ++quality)
            for (int model = 0; model < builtIn; ++model)
            {
                SCOPED_TRACE (amp.getModels()[(size_t)model].id + " quality " + juce::String (quality));
                host.raw ("amp.powerEngine") = (float)backend;
                host.raw ("amp.model") = (float)model;
                // Quality 3 exists only offline, so it is reached through this flag while the
                // parameter stays at 2.
                amp.setNonRealtime (quality == 3);
                host.raw ("amp.quality") = (float)std::min (quality, 2);
                amp.prepare (48000.0, 512);
                ASSERT_EQ (amp.getActiveQuality(), quality);
                for (size_t start = 0; start < input.size(); start += 512)
                {
                    std::vector<float> block (input.begin() + (long)start, input.begin() + (long)start + 512);
                    processBlock (amp, block);
                    const bool finite =
                        std::all_of (block.begin(), block.end(), [] (float x) { return std::isfinite (x); });
                    ASSERT_TRUE (finite);
                    // The guard zeroes a whole block; after the latency the amp always sounds.
                    const bool sounds = std::any_of (block.begin(), block.end(), [] (float x) { return x != 0.0f; });
                    // A finite block alone proves little, since the guard turns a runaway into
                    // zeros, which are finite. The first block is excused because the latency may
                    // leave it silent.
                    ASSERT_TRUE (start == 0 || sounds) << start;
                }
            }
}

TEST (AmpModule, StageCacheDropsItsOldestHalfWhenFull)
{
    const auto models = AmpModel::loadBundled();
    const auto& wild = models.at (18); // six different stages
    AmpEngineBuilder builder;
    nq::ampsim::AmpEngineRequest request;
    request.quality = 3;
    // Six stages at four inner rates fill the cache to 24 entries.
    for (double rate : { 40000.0, 44100.0, 48000.0, 50000.0 }) // four distinct inner rates
    {
        request.sampleRate = rate;
        ASSERT_NE (builder.build (wild, request), nullptr);
    }
    EXPECT_EQ (builder.getStageCacheSize(), 24u);
    request.sampleRate = 60000.0;
    // The first of the six new stages finds the cache full: 24 - 12 = 12 remain, and 12 + 6 = 18.
    builder.build (wild, request);
    EXPECT_EQ (builder.getStageCacheSize(), 18u) << "12 dropped before the 25th, then five more added";

    // A warm rebuild adds nothing and plays the same as a cold one.
    auto warm = builder.build (wild, request);
    EXPECT_EQ (builder.getStageCacheSize(), 18u);
    AmpEngineBuilder coldBuilder;
    auto cold = coldBuilder.build (wild, request);
    std::vector<float> a (256), b (256);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = 0.3f * std::sin (0.05f * (float)i);
    warm->render (a, 0.5f, 0.5f, false, false);
    cold->render (b, 0.5f, 0.5f, false, false);
    // The comparison is exact, so even a rounding difference between a cached stage and a freshly
    // computed one fails the test.
    EXPECT_EQ (a, b);
}

TEST (AmpModule, AModelWithoutAPlayableChannelBuildsNoEngine)
{
    AmpTestHost host;
    auto& amp = host.amp();
    amp.prepare (48000.0, 64);
    ASSERT_NE (AmpModuleProbe (amp).engines().getActive(), nullptr);
    const int playing = AmpModuleProbe (amp).engines().getActive()->id;

    struct Case
    {
        const char* what;
        bool keepChannel; // false: no channels at all; true: one channel without stages
    };
    for (const auto& c : { Case { "no channels", false }, Case { "a channel without stages", true } })
    {
        SCOPED_TRACE (c.what);
        AmpModel custom = amp.getModels().front();
        if (c.keepChannel)
            custom.channels.resize (1), custom.channels[0].stages.clear();
        else
            custom.channels.clear();
        amp.setCustomModel (custom);
        host.raw ("amp.model") = (float)amp.getCustomModelIndex();

        // The upkeep keeps the engine that plays; the readers treat the model as having no channel.
        amp.updateOnMessageThread();
        EXPECT_EQ (AmpModuleProbe (amp).engines().getActive()->id, playing);
        // A channel without stages still has the index 0; a model without channels gives -1, which
        // a caller must not use as an index.
        EXPECT_EQ (amp.requestedChannelIndex (amp.getCustomModelIndex()), c.keepChannel ? 0 : -1);
        EXPECT_TRUE (std::isfinite (amp.getOutputImpedanceRatio()));
        EXPECT_NO_THROW (amp.describe());
        EXPECT_NO_THROW (amp.describeCircuit());
        host.raw ("amp.model") = 0.0f;
    }

    // prepare installs none: the block passes through unchanged.
    AmpModel empty = amp.getModels().front();
    empty.channels.clear();
    amp.setCustomModel (empty);
    host.raw ("amp.model") = (float)amp.getCustomModelIndex();
    // Unlike the upkeep, prepare does not keep the old engine: it leaves none when the model
    // cannot be built.
    amp.prepare (48000.0, 64);
    EXPECT_EQ (AmpModuleProbe (amp).engines().getActive(), nullptr);
    std::vector<float> block (64, 0.25f);
    processBlock (amp, block);
    EXPECT_EQ (block, std::vector<float> (64, 0.25f));
    EXPECT_EQ (amp.getToneStackMagnitudeDb (1000.0f), -10.0f);
    EXPECT_TRUE (amp.readCircuitActivity().sections.empty());
}

TEST (AmpModule, ToneControlsReachTheEngineThroughTheirTapers)
{
    AmpTestHost host;
    auto& amp = host.amp();
    host.raw ("amp.model") = (float)modelIndexOf (amp, "blackface-lantern"); // a stack and no mid control
    host.raw ("amp.bass") = 3.0f;
    host.raw ("amp.mid") = 9.0f;
    host.raw ("amp.treble") = 7.0f;
    amp.prepare (48000.0, 64);
    std::vector<float> block (64, 0.0f);
    processBlock (amp, block);
    const auto& stack = AmpModuleProbe (amp).engines().getActive()->getToneStack();
    // Bass has a logarithmic taper: dial 3 of 10 gives (81^0.3 - 1) / 80 = 0.034, where a linear
    // one would give 0.3. Dial 5 would give 0.1.
    EXPECT_FLOAT_EQ ((float)stack.getBass(), (std::pow (81.0f, 0.3f) - 1.0f) / 80.0f);
    EXPECT_FLOAT_EQ ((float)stack.getMiddle(), 0.5f) << "a model without a mid control keeps the mid centred";
    // Treble is linear: dial 7 gives 0.7.
    EXPECT_FLOAT_EQ ((float)stack.getTreble(), 0.7f);
}

TEST (AmpModule, BrightCapacitorIsADividerThatPassesTheHighs)
{
    const auto models = AmpModel::loadBundled();
    const auto& lead = models.at (9); // american-650: 1 nF with 1 MOhm across on a 1 MOhm pot
    ASSERT_EQ (lead.channels[0].brightFarads, 1e-9);
    AmpEngineBuilder builder;
    auto engine = builder.build (lead, {});
    ASSERT_NE (engine, nullptr);

    struct Case
    {
        float pot;
        double upperShare;
        double lowerShare;
    };
    // With the pot at zero the lower part keeps a ten-thousandth of the track, 100 Ω, not 0.
    for (const auto& c : { Case { 0.3f, 0.7, 0.3 }, Case { 0.0f, 0.9999, 1e-4 }, Case { 1.0f, 0.0, 1.0 } })
    {
        std::vector<float> samples (8, 0.0f);
        // Running a few silent samples makes the engine work out the filter for this pot position;
        // the coefficients are read afterwards.
        engine->processOversampled<false> (samples, c.pot, 0.5f, true, false, nullptr);
        const auto& f = engine->getBrightPot();
        // The part of the pot above the wiper, at least 1 Ω, lies in parallel with the 1 MΩ
        // resistor. At 0.3 that is 0.7 MΩ beside 1 MΩ, or 0.412 MΩ.
        double upper = std::max (1e6 * c.upperShare, 1.0);
        upper = upper * 1e6 / (upper + 1e6);
        const double lower = 1e6 * c.lowerShare;
        // The filter's gain at 0 Hz, z = 1, where the capacitor blocks and the resistors alone
        // divide: 0.3 / (0.412 + 0.3) = 0.42 at pot 0.3.
        EXPECT_NEAR ((f.b0 + f.b1) / (1.0 + f.a1), lower / (upper + lower), 1e-4) << c.pot;
        // At half the sample rate, z = -1, the capacitor bridges the upper part and the signal
        // passes almost whole.
        EXPECT_NEAR ((f.b0 - f.b1) / (1.0 - f.a1), 1.0, 1e-3) << c.pot;
    }
}
