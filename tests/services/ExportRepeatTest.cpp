// A project with the instruments and built-ins that build in the background exports the same file
// every time, and a frozen track holds what exporting that track alone gives.
#include "ServicesFixture.h"

#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/effects/reverb/ConvolutionReverbProcessor.h"
#include "nq/services/export/ExportService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/MidiList.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/test/Vst3Host.h"

#include <cmath>

namespace exportrepeattest
{
using nq::services::ExportOptions;
using nq::services::ExportService;
using nq::test::messageOf;

// Gives each test its own exporter on the fixture's project, plus helpers that insert plug-ins,
// build tracks and read rendered files back as samples.
class ExportRepeatTest : public nq::test::ServicesTest
{
protected:
    std::unique_ptr<ExportService> exporter;

    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
        edit().setTempDirectory (folder / "temp"); // freeze files stay in the test's folder
        // Made after the base set-up because it binds to *projectService; TearDown goes the other
        // way and drops the exporter before the base takes its services down.
        exporter = std::make_unique<ExportService> (*projectService);
    }
    void TearDown() override
    {
        exporter.reset();
        ServicesTest::TearDown();
    }

    /** The product's bundle from the build tree, made known to the engine (described in this process:
        the engine's own scan would start this program as its scanner). */
    juce::PluginDescription product (const juce::String& name)
    {
        nq::test::Vst3Host host;
        auto description = host.describe (nq::test::vst3BundleInBuildTree (name));
        // The fatal ASSERT macros cannot be used in a function that returns a value, so the
        // failure is recorded here and an empty description goes back to the caller.
        EXPECT_TRUE (description.has_value()) << name;
        if (!description)
            return {};
        context->getEngine().getPluginManager().knownPluginList.addType (*description);
        return *description;
    }

    static juce::PluginDescription builtIn (const juce::String& name)
    {
        for (const auto& d : nq::plugins::PluginCatalog::getDescriptions())
            if (d.name == name)
                return d;
        // Reached only when no catalogue entry has exactly this name; the test is marked failed
        // and goes on with an empty description.
        ADD_FAILURE() << name;
        return {};
    }

    nq::te::ExternalPlugin* insert (nq::te::AudioTrack& track, const juce::PluginDescription& description)
    {
        auto state =
            track.getPluginList().insertPlugin (nq::te::ExternalPlugin::create (context->getEngine(), description), -1);
        // The pointer does not own the plug-in, and the cast gives null when the cached plug-in is
        // not an ExternalPlugin. The check below records a failure but still returns the pointer,
        // so a caller that needs the instance has to test it.
        auto* plugin = dynamic_cast<nq::te::ExternalPlugin*> (edit().getPluginCache().getPluginFor (state).get());
        EXPECT_TRUE (plugin != nullptr && plugin->getAudioPluginInstance() != nullptr) << description.name;
        return plugin;
    }

    nq::te::AudioTrack& instrumentTrack (const juce::String& name, const juce::PluginDescription& instrument,
                                         std::initializer_list<int> notes)
    {
        auto& track = addTrack (name);
        insert (track, instrument);
        auto* clip = track.insertMIDIClip ("notes", { 0.0, 3.0 }, nullptr);
        double beat = 0.0;
        // Notes start half a beat apart and last 1.5 beats, so up to three sound together. { 48,
        // 55, 60, 64 } start at beats 0, 0.5, 1 and 1.5, and the last one ends at beat 3.
        for (const int note : notes)
        {
            clip->getSequence().addNote (note, beat, 1.5, 100, 0, nullptr);
            beat += 0.5;
        }
        return track;
    }

    /** The tracks a freeze is checked on. */
    struct Tracks
    {
        nq::te::AudioTrack& drums;
        nq::te::AudioTrack& rig;
    };

    /** A project of the four products and built-ins that build or vary as they play. */
    Tracks buildProject()
    {
        auto pluck = folder / "pluck.wav";
        nq::test::writeWav (pluck, 2.0, 48000.0, 1,
                            [] (int, int i)
                            {
                                // A 196 Hz tone that falls by a factor e every 12000 samples, a
                                // quarter of a second. After the file's two seconds it has dropped
                                // by e^8, to about 0.0001, so the clip ends without an audible
                                // step.
                                return 0.4f * std::exp (-(float)i / 12000.0f) *
                                       (float)std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * i / 48000.0);
                            });
        auto room = folder / "room.wav";
        // A decaying response with a time constant of 6000 samples, an eighth of a second. Adding
        // the channel number to the phase makes left and right differ, so swapped or merged
        // channels would change the render.
        nq::test::writeWav (room, 0.8, 48000.0, 2,
                            [] (int channel, int i)
                            { return (float)std::exp (-(double)i / 6000.0) * (float)std::sin (0.37 * i + channel); });

        auto& guitar = addTrack ("Guitar");
        guitar.insertWaveClip ("pluck", pluck, nq::te::ClipPosition { { 0.0, 2.0 }, 0.0 }, false);
        auto* convolution = insert (guitar, builtIn ("NQ Convolution Reverb"));
        if (auto* reverb =
                dynamic_cast<nq::plugins::ConvolutionReverbProcessor*> (convolution->getAudioPluginInstance()))
        {
            EXPECT_TRUE (reverb->loadImpulseResponse (room));
        }
        insert (guitar, builtIn ("NQ Flanger"));

        auto& rig = addTrack ("Rig");
        rig.insertWaveClip ("pluck", pluck, nq::te::ClipPosition { { 0.0, 2.0 }, 0.0 }, false);
        insert (rig, product ("Brasko"));

        insert (instrumentTrack ("Synth", product ("Ondrel"), { 48, 55, 60, 64 }), builtIn ("NQ Chorus"));
        auto& drums = instrumentTrack ("Drums", product ("Kettavo"), { 36, 38, 42, 38, 36, 49 });
        insert (drums, builtIn ("NQ Compressor"));
        insert (instrumentTrack ("Piano", product ("Sostavo"), { 48, 60, 64, 67 }), builtIn ("NQ Reverb"));
        insert (instrumentTrack ("Lead", builtIn ("NQ Synth"), { 72, 76, 79 }), builtIn ("NQ Pitch Shifter"));
        // These are references to tracks of the open edit, so they hold only as long as the
        // project stays open and the tracks stay in it.
        return { drums, rig };
    }

    ExportOptions optionsFor (const juce::File& file)
    {
        ExportOptions o;
        o.file = file;
        // At 32 bits neither dither nor rounding to a smaller word comes between the render and
        // the file, so a comparison of samples sees the render itself.
        o.bitDepth = 32;
        o.sampleRate = 48000.0;
        // The file then runs on past the last clip, and what the reverbs still give out is
        // compared as well.
        o.renderTail = true;
        return o;
    }

    juce::AudioBuffer<float> readBack (const juce::File& file)
    {
        // An unreadable file gives an empty buffer. Two of those would count as equal in
        // firstDifference, so the tests check the length of one side before they trust a result of
        // -1.
        std::unique_ptr<juce::AudioFormatReader> reader (
            context->getEngine().getAudioFileFormatManager().createReaderFor (file));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> b ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }
};

/** The latency the plug-in has once prepared for this rate and block size, offline or not. JUCE's
    host reports the latency of the preparation before, so it prepares twice. */
int latencyPreparedTwice (const juce::PluginDescription& description, double rate, int block, bool offline)
{
    // A plug-in that cannot be instantiated fails the test and gives -1, which is no valid
    // latency.
    nq::test::Vst3Host host;
    auto instance = host.instantiate (description, rate, block);
    EXPECT_TRUE (instance.has_value());
    if (!instance)
        return -1;
    (*instance)->setNonRealtime (offline);
    // The offline flag is set before the loop so that both preparations see it. One pass would
    // still report the latency from instantiation, which was prepared without the flag.
    for (int i = 0; i < 2; ++i)
    {
        (*instance)->releaseResources();
        (*instance)->prepareToPlay (rate, block);
    }
    return (*instance)->getLatencySamples();
}

/** The first sample where two renders differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape count as differing from sample 0, so -1 means the same channels,
    // the same length and exactly equal samples, with no tolerance.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;
    // Samples are the outer loop, so the result is the earliest difference on any channel and not
    // the first one on channel 0.
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;
    return -1;
}

TEST_F (ExportRepeatTest, TwoExportsOfOneProjectWriteTheSameFile)
{
    buildProject();
    auto first = exporter->exportMixdown (optionsFor (folder / "first.wav"), {});
    ASSERT_TRUE (first) << messageOf (first);
    auto second = exporter->exportMixdown (optionsFor (folder / "second.wav"), {});
    ASSERT_TRUE (second) << messageOf (second);

    const auto a = readBack (*first), b = readBack (*second);
    ASSERT_GE (a.getNumSamples(), 3 * 48000);
    // Two silent files would also match; this makes sure the first three seconds, the length of
    // the instrument clips, hold sound.
    EXPECT_GT (a.getRMSLevel (0, 0, 3 * 48000), 1.0e-3f);
    EXPECT_EQ (firstDifference (a, b), -1) << "the second export differs from this sample on";
    // Equal samples do not prove equal files, since headers and other chunks are not decoded into
    // the buffers. The raw bytes cover those too.
    juce::MemoryBlock bytesA, bytesB;
    ASSERT_TRUE (first->loadFileAsData (bytesA) && second->loadFileAsData (bytesB));
    EXPECT_TRUE (bytesA == bytesB);
}

// An export lines up what the rig's latency is as it renders offline, where it oversamples more.
TEST_F (ExportRepeatTest, AHostedPlugInReportsTheLatencyOfItsLastPreparation)
{
    const auto description = product ("Brasko");
    auto* rig = insert (addTrack ("Rig"), description);
    ASSERT_TRUE (rig != nullptr && rig->getAudioPluginInstance() != nullptr);
    // The reference latencies are taken at the inserted instance's own rate and block size,
    // because a plug-in's latency may depend on both.
    const double rate = rig->getAudioPluginInstance()->getSampleRate();
    const int block = rig->getAudioPluginInstance()->getBlockSize();
    const int live = latencyPreparedTwice (description, rate, block, false);
    const int offline = latencyPreparedTwice (description, rate, block, true);
    // With equal latencies the checks below would pass even if switching the mode did nothing.
    ASSERT_NE (live, offline);

    rig->setRenderingOffline (true);
    EXPECT_EQ (rig->getLatencySamples(), offline);
    rig->setRenderingOffline (false);
    EXPECT_EQ (rig->getLatencySamples(), live);
}

/** The first sample louder than a thousandth of the loudest, over every channel; -1 in silence. */
int onsetOf (const juce::AudioBuffer<float>& b)
{
    float loudest = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        loudest = std::max (loudest, b.getMagnitude (ch, 0, b.getNumSamples()));
    if (loudest <= 0.0f)
        return -1;
    // The threshold follows the peak, so a gain in the plug-in does not move the onset: a peak of
    // 0.5 looks for the first sample above 0.0005.
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            if (std::abs (b.getSample (ch, i)) > 1.0e-3f * loudest)
                return i;
    return -1;
}

/** Where an impulse at `at` comes out of the plug-in rendering offline alone, counted from the
    impulse, and the latency it reports then. */
std::pair<int, int> offlineImpulseResponseStart (const juce::PluginDescription& description, double rate, int block,
                                                 int at)
{
    nq::test::Vst3Host host;
    auto instance = host.instantiate (description, rate, block);
    if (!instance)
        return { -1, -1 };
    auto& plugin = **instance;
    plugin.setNonRealtime (true);
    for (int i = 0; i < 2; ++i)
    {
        plugin.releaseResources();
        plugin.prepareToPlay (rate, block);
    }
    // processBlock works in place, so the buffer needs as many channels as the larger of the two
    // sides.
    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    // Leaves one second after the impulse for the response to come out: 24000 + 48000 = 72000
    // samples in the test below.
    juce::AudioBuffer<float> all (channels, at + (int)rate);
    all.clear();
    for (int ch = 0; ch < plugin.getTotalNumInputChannels(); ++ch)
        all.setSample (ch, at, 0.5f);
    juce::MidiBuffer midi;
    // Only whole blocks are run. With 72000 samples and blocks of 512, 140 blocks cover 71680 and
    // the last 320 samples stay as cleared.
    for (int start = 0; start + block <= all.getNumSamples(); start += block)
    {
        // The view points into the big buffer, so each block's output lands there without a copy.
        juce::AudioBuffer<float> view (all.getArrayOfWritePointers(), channels, start, block);
        plugin.processBlock (view, midi);
    }
    const int onset = onsetOf (all);
    // The start is relative to the impulse: an onset at 24100 for an impulse at 24000 gives 100.
    // Silence keeps its -1 and does not turn into a large negative number.
    return { onset < 0 ? -1 : onset - at, plugin.getLatencySamples() };
}

// The export lines an impulse up with the rig's latency as it renders offline (it oversamples more
// there than live): the impulse comes out where the rig alone puts it, less that latency.
TEST_F (ExportRepeatTest, AnImpulseThroughAPlugInWhoseLatencyDiffersOfflineLandsWhereTheOfflineLatencyPutsIt)
{
    constexpr double rate = 48000.0;
    // Half a second in, so an onset that comes out too early still falls inside the file and can
    // be measured.
    constexpr int at = 24000;
    const auto description = product ("Brasko");
    auto impulse = folder / "impulse.wav";
    nq::test::writeWav (impulse, 1.5, rate, 1, [] (int, int i) { return i == at ? 0.5f : 0.0f; });
    auto& track = addTrack ("Rig");
    track.insertWaveClip ("impulse", impulse, nq::te::ClipPosition { { 0.0, 1.5 }, 0.0 }, false);
    auto* rig = insert (track, description);
    ASSERT_TRUE (rig != nullptr && rig->getAudioPluginInstance() != nullptr);

    auto exported = exporter->exportMixdown (optionsFor (folder / "impulse-out.wav"), {});
    ASSERT_TRUE (exported) << messageOf (exported);
    const auto heard = readBack (*exported);
    const int block = rig->getAudioPluginInstance()->getBlockSize();
    const auto [start, offlineLatency] = offlineImpulseResponseStart (description, rate, block, at);
    const int liveLatency = latencyPreparedTwice (description, rate, block, false);
    ASSERT_GE (start, 0) << "the rig passes the impulse";
    ASSERT_NE (offlineLatency, liveLatency) << "a rig whose latency differs live and offline";

    // Were the rig alone to start 300 samples after the impulse with an offline latency of 280,
    // the onset would belong at 24000 + 300 - 280 = 24020. Compensating by a live latency of 100
    // would put it at 24200, so the two cases are told apart.
    EXPECT_EQ (onsetOf (heard), at + start - offlineLatency)
        << "live latency " << liveLatency << ", offline " << offlineLatency << ", the rig alone " << start;
}

TEST_F (ExportRepeatTest, AFrozenTrackHoldsWhatExportingItAloneGives)
{
    const auto tracks = buildProject();
    // Each with the length its notes or its clip give at least.
    for (const auto& [track, seconds] : { std::pair { &tracks.drums, 3.0 }, std::pair { &tracks.rig, 2.0 } })
    {
        const int heard = (int)(seconds * 48000.0);
        SCOPED_TRACE (track->getName().toStdString());
        // For stems the target is a folder. Each track gets its own, named after it.
        auto stemOptions = optionsFor (folder / ("Stems " + track->getName()));
        stemOptions.sampleRate = 44100.0; // a freeze renders at the device's rate, 44.1 kHz without a device
        // The stem is exported while the track is still unfrozen, so the two files compared come
        // from two separate renders.
        auto stems = exporter->exportStems (stemOptions, { track->getItemID().toString() }, {});
        ASSERT_TRUE (stems) << messageOf (stems);
        ASSERT_EQ (stems->size(), 1u);

        ASSERT_TRUE (track->setFrozen (true, nq::te::FreezeType::individualFreeze).wasOk());
        // The freeze file is there to read only once setFrozen has succeeded, hence the fatal
        // check before it.
        const auto frozen = readBack (nq::te::getFreezeFileForTrack (*track));
        const auto alone = readBack ((*stems)[0]);
        ASSERT_GE (alone.getNumSamples(), heard);
        // Keeps a silent freeze from passing as equal to a silent stem.
        EXPECT_GT (alone.getRMSLevel (0, 0, heard), 1.0e-3f);
        EXPECT_EQ (firstDifference (frozen, alone), -1)
            << "the freeze differs from the track's export from this sample on";
    }
}
} // namespace exportrepeattest
