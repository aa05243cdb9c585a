/*
 * Puts ExternalPlugin on a track in its three situations: with a processor built into the program,
 * with a plug-in that cannot be found, and with a real VST3 bundle from the build tree. The tests
 * share a path: a description becomes a state node, the node goes into the track's plug-in list,
 * and the edit's plug-in cache gives the ExternalPlugin that belongs to it. Several then play a
 * clip through it, or save the edit and load it as a second one to compare what survived.
 */
#include "BuiltInPluginPlaybackTest.h"

#include "nq/te/model/EditFileOperations.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/BareProcessor.h"
#include "nq/test/Vst3Host.h"

namespace nq::te
{
namespace
{
/** A built-in processor of the program's own format: scales by its stored gain. */
class ScalingProcessor : public nq::test::BareProcessor<juce::AudioPluginInstance>
{
public:
    static constexpr int uniqueId = 0x4e715331;

    ScalingProcessor()
        : BareProcessor (BusesProperties()
                             .withInput ("In", juce::AudioChannelSet::stereo())
                             .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }

    // Static, because a test needs the description before any instance exists.
    // fillInPluginDescription returns the same one, so what is inserted and what the instance
    // reports cannot drift apart.
    static juce::PluginDescription describe()
    {
        auto d = nq::test::describeTestProcessor ("Scaler", uniqueId);
        d.numInputChannels = d.numOutputChannels = 2;
        return d;
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = describe(); }
    const juce::String getName() const override { return "Scaler"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain (gain); }
    // The state is the bare bytes of the float. setStateInformation ignores data of any other size
    // and keeps the current gain.
    void getStateInformation (juce::MemoryBlock& block) override { block.replaceAll (&gain, sizeof (gain)); }
    void setStateInformation (const void* data, int size) override
    {
        if (size == (int)sizeof (gain))
            std::memcpy (&gain, data, sizeof (gain));
    }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override
    {
        struct Window : juce::AudioProcessorEditor
        {
            explicit Window (juce::AudioProcessor& p) : AudioProcessorEditor (p) {}
        };
        // The caller of createEditor owns the window.
        return new Window (*this);
    }

    float gain = 0.5f;
};

class ExternalPluginTest : public test::BuiltInPluginPlaybackTest<ScalingProcessor>
{
protected:
    // Inserts at the front of the list and returns null if the cache holds no ExternalPlugin for
    // the node. The pointer is not an owner, so it must not be used after the edit is gone.
    ExternalPlugin* insert (const juce::PluginDescription& d, Edit& e, AudioTrack& t)
    {
        auto node = t.getPluginList().insertPlugin (ExternalPlugin::create (*engine, d), 0);
        return dynamic_cast<ExternalPlugin*> (e.getPluginCache().getPluginFor (node).get());
    }

    std::unique_ptr<Edit> saveAndLoad()
    {
        // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        // Each call saves to the same file name within the test's folder.
        auto file = folder.getChildFile ("Saved.tracktionedit");
        EXPECT_TRUE (EditFileOperations (*edit).saveAs (file));
        auto loaded = loadEditFromFile (*engine, file);
        EXPECT_NE (loaded, nullptr);
        return loaded;
    }
};

TEST_F (ExternalPluginTest, ABuiltInPluginIsItsOwnProcessorAndKeepsItsState)
{
    auto* plugin = insert (ScalingProcessor::describe(), *edit, *track);
    ASSERT_NE (plugin, nullptr);
    auto* processor = dynamic_cast<ScalingProcessor*> (plugin->getAudioPluginInstance());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (plugin->getName(), "Scaler");

    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    // A constant 0.5 through the default gain of 0.5 gives 0.25. That proves the plug-in is really
    // in the signal path, as a bypassed one would leave 0.5.
    EXPECT_NEAR (play (1024).getSample (1, 1000), 0.25f, 1.0e-6f);

    // Set straight on the processor, past any parameter or notification, so saving has to ask the
    // processor for its state. 0.125 differs from the default, so a copy that was never restored
    // fails, and as the bytes are copied the comparison can be exact.
    processor->gain = 0.125f;
    auto loaded = saveAndLoad();
    auto* copy = dynamic_cast<ExternalPlugin*> (
        getAudioTracks (*loaded).getFirst()->getPluginList().getPlugins().getFirst().get());
    ASSERT_NE (copy, nullptr);
    auto* copiedProcessor = dynamic_cast<ScalingProcessor*> (copy->getAudioPluginInstance());
    ASSERT_NE (copiedProcessor, nullptr);
    EXPECT_EQ (copiedProcessor->gain, 0.125f);
}

TEST_F (ExternalPluginTest, WhileItsWindowIsOpenAPluginKeepsAStoppedChainAwake)
{
    // in its window a plug-in may start sounding by itself without telling the host
    auto* plugin = insert (ScalingProcessor::describe(), *edit, *track);
    ASSERT_NE (plugin, nullptr);
    auto& processor = *plugin->getAudioPluginInstance();
    const auto before = plugin->getSoundChangeCount();
    // The same call is made with the window closed and then open; the window alone makes the
    // difference to the count.
    plugin->deliverPluginNotices();
    EXPECT_EQ (plugin->getSoundChangeCount(), before) << "window closed: nothing to wake for";

    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    plugin->deliverPluginNotices();
    EXPECT_GT (plugin->getSoundChangeCount(), before);
    // JUCE requires the processor to forget its active editor before that editor is destroyed,
    // which happens when the test ends and window goes out of scope.
    processor.editorBeingDeleted (window.get());
}

TEST_F (ExternalPluginTest, APluginThatIsNotInstalledPassesAudioAndSurvivesSaving)
{
    // Starts from a valid description and changes name, format and id, so that no installed
    // plug-in answers to it.
    auto missing = ScalingProcessor::describe();
    missing.name = "Gone";
    missing.pluginFormatName = "VST3";
    missing.uniqueId = 1234;
    auto node = ExternalPlugin::create (*engine, missing);
    // With no instance there is nobody to interpret this state, so it has to be carried along
    // untouched.
    node.setProperty (IDs::state, "c29tZSBzdGF0ZQ==", nullptr);
    node.setProperty ("vendorSetting", 7, nullptr); // a field this program does not know
    track->getPluginList().insertPlugin (node, 0);
    // Taken after the insertion, so that anything inserting adds to the node is part of the
    // comparison.
    auto before = node.toXmlString();

    auto* plugin = dynamic_cast<ExternalPlugin*> (edit->getPluginCache().getPluginFor (node).get());
    ASSERT_NE (plugin, nullptr);
    // The plug-in object exists even so, without an instance and with an error naming what is
    // missing; audio passes through it at its full 0.5.
    EXPECT_EQ (plugin->getAudioPluginInstance(), nullptr);
    EXPECT_TRUE (plugin->getLoadError().contains ("Gone"));

    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    EXPECT_NEAR (play (1024).getSample (0, 1000), 0.5f, 1.0e-6f);

    auto loaded = saveAndLoad();
    auto copy = getAudioTracks (*loaded).getFirst()->getPluginList().getPluginState (0);
    EXPECT_EQ (copy.toXmlString(), before);
}

TEST_F (ExternalPluginTest, AVst3PluginPlaysAndKeepsItsParametersThroughSaveAndLoad)
{
    auto bundleFolder = folder.getChildFile ("vst3");
    bundleFolder.createDirectory();
    ASSERT_TRUE (
        nq::test::vst3BundleInBuildTree ("Brasko").copyDirectoryTo (bundleFolder.getChildFile ("Brasko.vst3")));
    auto& manager = engine->getPluginManager();
    juce::OwnedArray<juce::PluginDescription> found;
    // The bundle is offered to the VST3 format alone, and exactly one description must come of it,
    // since the test inserts the first.
    for (auto* format : manager.pluginFormatManager.getFormats())
        if (format->getName() == "VST3")
            manager.knownPluginList.scanAndAddFile (bundleFolder.getChildFile ("Brasko.vst3").getFullPathName(), true,
                                                    found, *format);
    ASSERT_EQ (found.size(), 1);

    auto* plugin = insert (*found[0], *edit, *track);
    ASSERT_NE (plugin, nullptr);
    auto* processor = plugin->getAudioPluginInstance();
    ASSERT_NE (processor, nullptr) << plugin->getLoadError();
    EXPECT_EQ (plugin->getName(), "Brasko");

    addClip (*track, writeWav ("sine.wav", 48000, [] (int i) { return 0.3f * std::sin (0.05f * (float)i); }), 0.0, 1.0);
    auto out = play (8192);
    float peak = 0.0f;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        // Checked for each sample, because a NaN loses every comparison and would slip past jmax
        // unnoticed. The peak only has to show that something sounds, not how the plug-in should
        // sound.
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
        peak = juce::jmax (peak, std::abs (out.getSample (0, i)));
    }
    EXPECT_GT (peak, 1.0e-4f);

    // move a parameter away from its default; the loaded copy has it there too
    ASSERT_FALSE (processor->getParameters().isEmpty());
    auto* parameter = processor->getParameters()[0];
    auto moved = parameter->getValue() < 0.5f ? 1.0f : 0.0f; // either end, as it may be a switch
    parameter->setValueNotifyingHost (moved);
    auto loaded = saveAndLoad();
    auto* copy = dynamic_cast<ExternalPlugin*> (
        getAudioTracks (*loaded).getFirst()->getPluginList().getPlugins().getFirst().get());
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (copy->getAudioPluginInstance(), nullptr);
    EXPECT_NEAR (copy->getAudioPluginInstance()->getParameters()[0]->getValue(), moved, 1.0e-3f);
}

TEST_F (ExternalPluginTest, AVst3PluginToldThatPlaybackStoppedTakesLaterValuesStraightIntoItsState)
{
    auto bundle = folder.getChildFile ("vst3").getChildFile ("Brasko.vst3");
    ASSERT_TRUE (nq::test::vst3BundleInBuildTree ("Brasko").copyDirectoryTo (bundle));
    auto& manager = engine->getPluginManager();
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : manager.pluginFormatManager.getFormats())
        if (format->getName() == "VST3")
            manager.knownPluginList.scanAndAddFile (bundle.getFullPathName(), true, found, *format);
    ASSERT_EQ (found.size(), 1);
    auto* plugin = insert (*found[0], *edit, *track);
    ASSERT_NE (plugin, nullptr);
    auto* processor = plugin->getAudioPluginInstance();
    ASSERT_NE (processor, nullptr) << plugin->getLoadError();
    ASSERT_GE (processor->getParameters().size(), 2);

    // playback ends with the transport running: the first save hands the value over and tells the
    // plug-in that it stopped, so a value set after it needs no further block to reach the state
    play (2048);
    // Moves a value at least half the range, for example from 0.3 to 1 or from 0.5 to 0, far
    // beyond the tolerance of 0.001 used below. It returns the target so that the loaded copy can
    // be compared with it.
    auto moveToAnEnd = [] (juce::AudioProcessorParameter& p)
    {
        auto end = p.getValue() < 0.5f ? 1.0f : 0.0f;
        p.setValueNotifyingHost (end);
        return end;
    };
    auto first = moveToAnEnd (*processor->getParameters()[0]);
    // The order matters: the first value is set before this flush and the second after it. Nothing
    // is played between the second and the save, so the second can reach the file only if the
    // plug-in takes it without another block.
    plugin->flushPluginStateToValueTree();
    auto second = moveToAnEnd (*processor->getParameters()[1]);

    auto loaded = saveAndLoad();
    auto* copy = dynamic_cast<ExternalPlugin*> (
        getAudioTracks (*loaded).getFirst()->getPluginList().getPlugins().getFirst().get());
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (copy->getAudioPluginInstance(), nullptr);
    EXPECT_NEAR (copy->getAudioPluginInstance()->getParameters()[0]->getValue(), first, 1.0e-3f);
    EXPECT_NEAR (copy->getAudioPluginInstance()->getParameters()[1]->getValue(), second, 1.0e-3f);
}
} // namespace
} // namespace nq::te
