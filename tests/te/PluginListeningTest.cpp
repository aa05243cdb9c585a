/*
 * Checks what a hosted plug-in's own changes do to a project: its changed flag, undo history,
 * saved state, automation curves, learned controllers and timing. A small processor with one knob
 * stands in where a test needs control over echoes, programs or latency, and scanned VST3 bundles
 * take its place where a real module matters. A test usually sets a baseline first (flush, reset
 * the changed status, clear the undo history), then moves a knob and lets the message loop run by
 * hand before it looks at the edit. Playback is driven block by block from the test itself, so
 * gestures fall at known times. Several tests save the edit and load it again, to see that the
 * value reached the file and not just the live instance.
 */
#include "BuiltInPluginPlaybackTest.h"

#include "nq/te/devices/ParameterControlMappings.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/MidiLearnState.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"

#include "nq/test/BareProcessor.h"
#include "nq/test/Vst3Host.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"

#include <array>
#include <cmath>
#include <dlfcn.h>
#include <functional>

namespace nq::te
{
namespace
{
/** A knob of a hosted processor, 0 to 1. */
class ToneParameter : public juce::HostedAudioProcessorParameter
{
public:
    float get() const noexcept { return value.load(); }
    // Sets the value without telling any listener, unlike setValueNotifyingHost. Tests and program
    // changes use it where the host must not hear of a value change.
    ToneParameter& operator= (float v)
    {
        value.store (v);
        return *this;
    }

    juce::String getParameterID() const override { return "tone"; }
    float getValue() const override { return value.load(); }
    void setValue (float v) override { value.store (v); }
    float getDefaultValue() const override { return 0.5f; }
    juce::String getName (int) const override { return "Tone"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

private:
    // Atomic, so that the knob can be set on one thread while processBlock reads it on another.
    std::atomic<float> value { 0.5f };
};

/** A built-in processor with one knob ("tone", which scales the signal) and two programs, which
    delays what passes through it by a latency the test sets while it plays. */
class ToneKnobProcessor : public nq::test::BareProcessor<juce::AudioPluginInstance>
{
public:
    static constexpr int uniqueId = 0x4e714b31;
    // Length of the delay line in samples. Delays from 0 to 1023 are usable: 1024 would wrap round
    // to the sample just written and act as no delay.
    static constexpr int maxDelay = 1024;

    ToneKnobProcessor()
        : BareProcessor (BusesProperties()
                             .withInput ("In", juce::AudioChannelSet::stereo())
                             .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
        auto knob = std::make_unique<ToneParameter>();
        // The raw pointer is taken before ownership moves to the processor, which keeps the
        // parameter for as long as it lives itself.
        tone = knob.get();
        addHostedParameter (std::move (knob));
    }

    // Static, because insertToneKnob needs the description before an instance exists. The instance
    // later reports the same one through fillInPluginDescription.
    static juce::PluginDescription describe()
    {
        auto d = nq::test::describeTestProcessor ("Tone Knob", uniqueId);
        d.numInputChannels = d.numOutputChannels = 2;
        return d;
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = describe(); }
    const juce::String getName() const override { return "Tone Knob"; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Read once, so that one block uses one delay even if setDelay is called meanwhile.
        const auto delay = currentDelay.load();
        // The default of 0.5 gives a gain of 1, so an untouched knob passes the signal at its own
        // level. Program 1 sets 0.9, a gain of 1.8.
        const auto gain = 2.0f * tone->get();
        // some plug-ins tell their listeners of every value the host sets, automation's too
        if (echoesHostValues && tone->get() != lastTone)
            tone->sendValueChangedMessageToListeners (tone->getValue());
        // Kept up to date with echoing off as well, so that switching it on later does not
        // announce an old change.
        lastTone = tone->get();
        for (int i = 0; i < buffer.getNumSamples(); ++i, writePosition = (writePosition + 1) % maxDelay)
            for (int ch = 0; ch < 2; ++ch)
            {
                // The input is stored before the output overwrites it in the same buffer, and
                // before the line is read, so a delay of 0 returns the current sample. Adding
                // maxDelay keeps the index from going negative: at position 10 with a delay of 30
                // it reads (10 - 30 + 1024) % 1024 = 1004.
                line[(size_t)ch][(size_t)writePosition] = buffer.getSample (ch, i);
                buffer.setSample (ch, i,
                                  gain * line[(size_t)ch][(size_t)((writePosition - delay + maxDelay) % maxDelay)]);
            }
    }

    /** Message thread: from the next block on, the output comes this much later. */
    void setDelay (int samples)
    {
        // The new delay is in place before setLatencySamples, which tells the listeners. A host
        // that reacts at once then finds the audio already matching the latency it reads.
        currentDelay.store (samples);
        setLatencySamples (samples);
    }

    // Two programs, chosen as a plug-in's own preset bar does: it sets its values and says so.
    int getNumPrograms() override { return 2; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override
    {
        // Out-of-range indices are clamped, so 5 selects program 1. The knob is then set silently;
        // telling the host is left to chooseProgramInWindow.
        program = juce::jlimit (0, 1, index);
        *tone = program == 0 ? 0.5f : 0.9f;
    }
    const juce::String getProgramName (int index) override { return index == 0 ? "Soft" : "Loud"; }
    void chooseProgramInWindow (int index)
    {
        setCurrentProgram (index);
        // The host hears that the program changed but gets no value change for the knob, and no
        // gesture surrounds it. It has to read the plug-in's state to learn the new value.
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
    }

    void getStateInformation (juce::MemoryBlock& block) override
    {
        // The state is two floats, the knob and then the program. setStateInformation depends on
        // this order and size, and a float holds 0 and 1 exactly.
        const std::array<float, 2> values { tone->get(), (float)program };
        block.replaceAll (values.data(), sizeof (values));
    }
    void setStateInformation (const void* data, int size) override
    {
        // A block of any other size is ignored and the current knob and program stay as they were.
        if (size != (int)sizeof (std::array<float, 2>))
            return;
        std::array<float, 2> values {};
        // Copied out instead of cast, since the host's data need not be aligned for floats.
        std::memcpy (values.data(), data, sizeof (values));
        *tone = values[0];
        // Assigned directly and not through setCurrentProgram, which would replace the restored
        // knob with the program's preset. A state of 0.2 with program 1 must come back as 0.2, not
        // 0.9.
        program = juce::jlimit (0, 1, (int)values[1]);
    }

    // Not owned: it points to the parameter handed over in the constructor. Public so that tests
    // can turn and read the knob directly.
    ToneParameter* tone = nullptr;
    // When set, processBlock announces each new knob value to the listeners, even one the host
    // itself has just set.
    bool echoesHostValues = false;

private:
    // Starts at the knob's own default, so the first block echoes nothing unless the knob has been
    // moved.
    float lastTone = 0.5f;
    // One ring per channel, zeroed, so the first samples after a start are silent for the length
    // of the delay. A later change of delay reads older samples from the same ring.
    std::array<std::array<float, maxDelay>, 2> line {};
    int writePosition = 0;
    std::atomic<int> currentDelay { 0 };
    int program = 0;
};

/** What a plug-in's window does when the user drags one of its knobs to a value. */
void dragInWindow (juce::AudioProcessorParameter& p, float value)
{
    // The begin and end calls mark the change as a touch by the user. Automation writing depends
    // on them: a bare setValueNotifyingHost in a Touch pass is expected to write nothing.
    p.beginChangeGesture();
    p.setValueNotifyingHost (value);
    p.endChangeGesture();
}

class PluginListeningTest : public test::BuiltInPluginPlaybackTest<ToneKnobProcessor>
{
protected:
    ExternalPlugin* insert (const juce::PluginDescription& d, AudioTrack& t)
    {
        // Placed at the front of the list, where firstPluginOf looks in a reopened edit. The live
        // object then comes from the cache by its state node; the result is null if that is not an
        // ExternalPlugin, and the caller does not own it.
        auto node = t.getPluginList().insertPlugin (ExternalPlugin::create (*engine, d), 0);
        return dynamic_cast<ExternalPlugin*> (t.edit.getPluginCache().getPluginFor (node).get());
    }

    ExternalPlugin* insertToneKnob()
    {
        auto* plugin = insert (ToneKnobProcessor::describe(), *track);
        // A helper that returns a value cannot use googletest's ASSERT macros, so a failure here
        // does not stop the test. Callers therefore assert on knob themselves before using it.
        EXPECT_NE (plugin, nullptr);
        knob = plugin != nullptr ? dynamic_cast<ToneKnobProcessor*> (plugin->getAudioPluginInstance()) : nullptr;
        EXPECT_NE (knob, nullptr);
        return plugin;
    }

    /** One of the suite's bundles (or the test's own), scanned from a folder of the test's own. */
    std::optional<juce::PluginDescription> scanBundle (const juce::String& name, juce::File from = {})
    {
        auto bundle = folder.getChildFile ("vst3").getChildFile (name + ".vst3");
        // A default File means the bundle is one of the suite's and comes from the build tree.
        if (from == juce::File())
            from = nq::test::vst3BundleInBuildTree (name);
        if (!from.copyDirectoryTo (bundle))
            return {};
        auto& manager = engine->getPluginManager();
        juce::OwnedArray<juce::PluginDescription> found;
        // Only the VST3 format scans the bundle. Exactly one description is expected; none, or
        // several, gives an empty result.
        for (auto* format : manager.pluginFormatManager.getFormats())
            if (format->getName() == "VST3")
                manager.knownPluginList.scanAndAddFile (bundle.getFullPathName(), true, found, *format);
        if (found.size() != 1)
            return {};
        // Returned as a copy, because the array owns the descriptions and deletes them when the
        // function ends.
        return *found[0];
    }

    /** The edit as saved, then the edit saved by now (the project as the user has it) and reopened. */
    std::unique_ptr<Edit> saveAndReopen()
    {
        auto file = folder.getChildFile ("Saved.tracktionedit");
        EXPECT_TRUE (EditFileOperations (*edit).saveAs (file));
        // A second, separate edit in the same engine. The first one stays alive, so a test can
        // hold both, and a value found in the new plug-in instance must have come through the
        // file.
        return loadEditFromFile (*engine, file);
    }

    static ExternalPlugin* firstPluginOf (Edit& e)
    {
        // Null when the first plug-in is not a hosted one. The edit must have at least one audio
        // track.
        return dynamic_cast<ExternalPlugin*> (
            getAudioTracks (e).getFirst()->getPluginList().getPlugins().getFirst().get());
    }

    void playUntil (double seconds)
    {
        auto* context = edit->getTransport().getCurrentPlaybackContext();
        juce::AudioBuffer<float> block (2, blockSize);
        // The transport must be playing, since only its position ends the loop. Whole blocks are
        // processed, so it can pass the target by up to a block: 256 samples, or about 5.3 ms at
        // 48 kHz.
        while (edit->getTransport().getPosition() < seconds)
            context->process (block, 0, blockSize);
    }

    /** What the program's message loop does after a gesture in a plug-in's window: the asynchronous
        state write comes first, then the notices' timer round, then what that posts. */
    static void runMessageLoop (ExternalPlugin& plugin)
    {
        nq::test::deliverPendingMessages();
        // Called directly, so that the test does not depend on when the timer would fire.
        plugin.deliverPluginNotices();
        nq::test::deliverPendingMessages();
    }

    ToneKnobProcessor* knob = nullptr;
};

//==============================================================================
TEST_F (PluginListeningTest, AKnobTurnedInABraskoWindowChangesTheProjectAndIsInTheReopenedOne)
{
    auto description = scanBundle ("Brasko");
    ASSERT_TRUE (description.has_value());
    auto* plugin = insert (*description, *track);
    ASSERT_NE (plugin, nullptr);
    auto* processor = plugin->getAudioPluginInstance();
    ASSERT_NE (processor, nullptr) << plugin->getLoadError();
    edit->flushState();
    // Reset after the flush, so that anything the flush writes into the edit belongs to the
    // baseline. Clearing the undo history likewise removes the steps of inserting the plug-in.
    edit->resetChangedStatus();
    edit->getUndoManager().clearUndoHistory();
    ASSERT_FALSE (edit->hasChangedSinceSaved());

    // JUCE's host turns the editor's beginEdit, performEdit and endEdit into exactly these calls
    auto* parameter = processor->getParameters()[0];
    // Chosen on the other side of the middle, so the knob moves by at least 0.3 whatever its
    // default: 0.3 goes to 0.8, and 0.5 goes to 0.2.
    const auto turned = parameter->getValue() < 0.5f ? 0.8f : 0.2f;
    dragInWindow (*parameter, turned);
    // Checked before the message loop runs: the project must count as changed at once, not only
    // after the state has been written.
    EXPECT_TRUE (edit->hasChangedSinceSaved()) << "closing or quitting must ask";

    runMessageLoop (*plugin);
    EXPECT_TRUE (edit->hasChangedSinceSaved()) << "the node now holds what the knob changed";
    EXPECT_FALSE (edit->getUndoManager().canUndo()) << "a plug-in's own change is no undo step";

    auto reopened = saveAndReopen();
    ASSERT_NE (reopened, nullptr);
    auto* copy = firstPluginOf (*reopened);
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (copy->getAudioPluginInstance(), nullptr);
    EXPECT_NEAR (copy->getAudioPluginInstance()->getParameters()[0]->getValue(), turned, 1.0e-3f);
    EXPECT_FALSE (reopened->hasChangedSinceSaved()) << "restoring the plug-in is not the user's change";
}

TEST_F (PluginListeningTest, AProgramChosenInThePluginsWindowChangesTheProjectAndAnEchoDoesNot)
{
    auto* plugin = insertToneKnob();
    ASSERT_NE (knob, nullptr);
    addClip (*track, constantWav (0.25f), 0.0, 1.0);
    edit->flushState();
    edit->resetChangedStatus();

    // a plug-in that announces a change it did not make (as JUCE's host does after a latency
    // change) leaves the project as it was once its state is read back
    knob->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    runMessageLoop (*plugin);
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    knob->chooseProgramInWindow (1);
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    runMessageLoop (*plugin);
    auto reopened = saveAndReopen();
    ASSERT_NE (reopened, nullptr);
    auto* copied = dynamic_cast<ToneKnobProcessor*> (firstPluginOf (*reopened)->getAudioPluginInstance());
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (copied->getCurrentProgram(), 1);
    EXPECT_NEAR (copied->tone->get(), 0.9f, 1.0e-6f);
    // play() renders the fixture's edit, so the reopened one has to take its place. This destroys
    // the old edit, and plugin and knob must not be used after it.
    edit = std::move (reopened);
    // The clip's 0.25 times a gain of 2 * 0.9 gives 0.45; with the first program it would be 0.25.
    EXPECT_NEAR (play (4096).getSample (0, 4000), 0.25f * 1.8f, 1.0e-5f)
        << "the reopened project plays the chosen program";
}

TEST_F (PluginListeningTest, AutomationPlaybackAndALearnedControllerAreNotTheUsersChange)
{
    auto* plugin = insertToneKnob();
    ASSERT_NE (knob, nullptr);
    // The hard case: the processor reports values set by the controller and by the curve as if
    // they were its own changes, and the edit must still count as unchanged.
    knob->echoesHostValues = true;
    auto* param = plugin->getAutomatableParameterByID ("tone");
    ASSERT_NE (param, nullptr);
    // The curve rises from 0.1 to 0.9 over one second, so it passes 0.5 at half a second.
    param->getCurve().addPoint (0.0, 0.1f, 0.0f, nullptr);
    param->getCurve().addPoint (1.0, 0.9f, 0.0f, nullptr);
    edit->getParameterControlMappings().addMapping (
        { ParameterControlMappings::ccBase + 7, 1, plugin->getItemID().toString(), "tone" });
    edit->getParameterControlMappings().saveToEdit();
    edit->flushState();
    edit->resetChangedStatus();

    edit->getParameterControlMappings().handleMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_NEAR (knob->tone->get(), 100.0f / 127.0f, 1.0e-3f);
    // Run before the check, so that a late notice or state write would show up in the changed
    // flag.
    runMessageLoop (*plugin);
    EXPECT_FALSE (edit->hasChangedSinceSaved()) << "a learned controller";

    edit->getTransport().play (false);
    playUntil (0.5);
    // The tolerance covers the last block's overshoot: at 0.8 per second, 5.3 ms moves the curve
    // by about 0.004.
    EXPECT_NEAR (knob->tone->get(), 0.5f, 0.01f) << "the curve plays";
    edit->getTransport().stop (false, false);
    runMessageLoop (*plugin);
    EXPECT_FALSE (edit->hasChangedSinceSaved()) << "automation playback";
}

//==============================================================================
/** A gesture in the plug-in's window during a pass: touched at 1 s, moved to 0.9 at 2 s, let go
    at 3 s, stopped at 4 s. The curve had 0.3 from 0 to 10 s. */
TEST_F (PluginListeningTest, AGestureInThePluginsWindowWritesAutomationAsTheMixersControlsDo)
{
    struct Row
    {
        const char* name;
        AutomationMode mode;
        std::array<float, 5> expected; // the curve at 0.5, 1.5, 2.5, 3.5 and 8 s after the pass
    };
    const Row rows[] = {
        { "read", AutomationMode::read, { 0.3f, 0.3f, 0.3f, 0.3f, 0.3f } },
        { "touch", AutomationMode::touch, { 0.3f, 0.6f, 0.9f, 0.3f, 0.3f } },
        { "latch", AutomationMode::latch, { 0.3f, 0.6f, 0.9f, 0.9f, 0.3f } },
    };
    for (auto& row : rows)
    {
        // Each row gets a fresh edit. TearDown comes first because the framework has already
        // called SetUp, and it will call TearDown once more after the last row. Pointers from the
        // previous row are dead from here on.
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        auto* plugin = insertToneKnob();
        ASSERT_NE (knob, nullptr);
        auto* param = plugin->getAutomatableParameterByID ("tone");
        ASSERT_NE (param, nullptr);
        *knob->tone = 0.3f;
        // A flat curve at the knob's own value, so any other value found later was written by the
        // pass.
        param->getCurve().addPoint (0.0, 0.3f, 0.0f, nullptr);
        param->getCurve().addPoint (10.0, 0.3f, 0.0f, nullptr);
        track->setAutomationMode (row.mode);
        edit->getAutomationRecordManager().setWritingAutomation (true);
        // Cleared after the setup, so that the undo check below counts only what the pass adds.
        edit->getUndoManager().clearUndoHistory();

        auto& transport = edit->getTransport();
        transport.setPosition (0.0);
        transport.play (false);
        playUntil (1.0);
        // The gesture is spread over the pass instead of using dragInWindow, which would begin and
        // end it at a single position.
        knob->tone->beginChangeGesture();
        knob->tone->setValueNotifyingHost (0.6f);
        playUntil (2.0);
        knob->tone->setValueNotifyingHost (0.9f);
        playUntil (3.0);
        knob->tone->endChangeGesture();
        playUntil (4.0);
        transport.stop (false, false);

        // Each time lies well inside a stage of the pass. At 3.5 s the knob is released but the
        // pass still runs, which tells touch (back to 0.3) from latch (held at 0.9). At 8 s the
        // pass is over and the old curve must remain.
        const double times[] = { 0.5, 1.5, 2.5, 3.5, 8.0 };
        for (size_t i = 0; i < std::size (times); ++i)
            EXPECT_NEAR (param->getCurve().getValueAt (times[i], -1.0f), row.expected[i], 1.0e-6f)
                << "at " << times[i] << " s";

        // one undo step for the whole gesture, and none for the plug-in's own values
        auto& undo = edit->getUndoManager();
        EXPECT_EQ (undo.canUndo(), row.mode != AutomationMode::read);
        if (undo.canUndo())
        {
            undo.undo();
            EXPECT_FALSE (undo.canUndo());
            // Back to the two points added above: the single step covers both moves of the knob.
            EXPECT_EQ (param->getCurve().getNumPoints(), 2);
        }
    }
}

/** A plug-in that moves its own knob with no touch of the user's, during a Touch pass over a
    curve of 0.3 and over an empty lane: nothing is written and no undo step is made. */
TEST_F (PluginListeningTest, APluginMovingItsOwnKnobDuringATouchPassWritesNothing)
{
    struct Row
    {
        const char* name;
        bool curve;
        // Moves the knob without a begin or end of gesture, which is what sets these rows apart
        // from a user's touch.
        std::function<void (ToneKnobProcessor&)> move;
    };
    const Row rows[] = {
        { "a value set by the plug-in", true, [] (ToneKnobProcessor& p) { p.tone->setValueNotifyingHost (0.9f); } },
        { "a program chosen in its window", true, [] (ToneKnobProcessor& p) { p.chooseProgramInWindow (1); } },
        { "a value set by the plug-in, empty lane", false,
          [] (ToneKnobProcessor& p) { p.tone->setValueNotifyingHost (0.9f); } },
        { "a program chosen, empty lane", false, [] (ToneKnobProcessor& p) { p.chooseProgramInWindow (1); } },
    };
    for (auto& row : rows)
    {
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        auto* plugin = insertToneKnob();
        ASSERT_NE (knob, nullptr);
        auto* param = plugin->getAutomatableParameterByID ("tone");
        ASSERT_NE (param, nullptr);
        *knob->tone = 0.3f;
        if (row.curve)
        {
            param->getCurve().addPoint (0.0, 0.3f, 0.0f, nullptr);
            param->getCurve().addPoint (10.0, 0.3f, 0.0f, nullptr);
        }
        track->setAutomationMode (AutomationMode::touch);
        edit->getAutomationRecordManager().setWritingAutomation (true);
        edit->getUndoManager().clearUndoHistory();
        // A copy taken before the pass, to compare point by point with what is there afterwards.
        const auto before = param->getCurve().getPoints();

        auto& transport = edit->getTransport();
        transport.setPosition (0.0);
        transport.play (false);
        playUntil (1.0);
        row.move (*knob);
        playUntil (2.0);
        // Asked while the transport still runs, because stopping ends the pass and with it
        // whatever was being written.
        EXPECT_FALSE (edit->getAutomationRecordManager().isWriting (*param));
        transport.stop (false, false);

        const auto after = param->getCurve().getPoints();
        // An assertion and not an expectation, since the loop below indexes both lists by the size
        // of the first.
        ASSERT_EQ (after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
        {
            EXPECT_EQ (after[i].time, before[i].time);
            EXPECT_EQ (after[i].value, before[i].value);
        }
        EXPECT_FALSE (edit->getUndoManager().canUndo()) << "the pass made an undo step";
    }
}

/** The test bundle's editor, opened as the program opens it, and its knob turned from there. */
TEST_F (PluginListeningTest, AGestureInAPluginsOwnEditorWritesTouchAutomationOverItAndChangesTheProject)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    auto description = scanBundle ("NqGestureProbe", juce::File (NQ_TE_GESTURE_PROBE_BUNDLE));
    ASSERT_TRUE (description.has_value());
    auto* plugin = insert (*description, *track);
    ASSERT_NE (plugin, nullptr);
    auto* processor = plugin->getAudioPluginInstance();
    ASSERT_NE (processor, nullptr) << plugin->getLoadError();
    // on screen, as the program shows it: attached there, the plug-in runs on our message thread
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    const auto module = folder.getChildFile ("vst3/NqGestureProbe.vst3/Contents/x86_64-linux/NqGestureProbe.so");
    // RTLD_NOLOAD gives a handle only if the module is already in the process, so the function
    // found here works on the same copy that the host runs, not on a fresh one.
    auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (handle, nullptr) << "the host has the bundle loaded";
    // The first argument selects the action. As used here, 3 asks whether the editor is ready, 0
    // starts the gesture, 1 turns the knob to the second argument, and 2 lets go.
    auto* turnKnob = reinterpret_cast<bool (*) (int, float)> (dlsym (handle, "nqGestureProbe"));
    ASSERT_NE (turnKnob, nullptr);

    // Attaching may finish some time after the window is shown, so the question is repeated until
    // the answer is yes.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return turnKnob (3, 0.0f); }))
        << "the editor is attached to the program's message thread";

    auto* param = plugin->getAutomatableParameters()[0];
    ASSERT_NE (param, nullptr);
    track->setAutomationMode (AutomationMode::touch);
    edit->getAutomationRecordManager().setWritingAutomation (true);
    edit->flushState();
    edit->resetChangedStatus();
    edit->getUndoManager().clearUndoHistory();

    auto& transport = edit->getTransport();
    transport.setPosition (0.0);
    transport.play (false);
    playUntil (1.0);
    turnKnob (0, 0.0f);
    turnKnob (1, 0.7f);
    playUntil (1.5);
    turnKnob (1, 0.9f);
    playUntil (2.0);
    turnKnob (2, 0.0f);
    playUntil (3.0);
    transport.stop (false, false);
    // The editor has to go before its processor does. dlclose then gives back only the reference
    // taken by dlopen above, and turnKnob must not be called after it.
    editor.reset();
    dlclose (handle);

    EXPECT_TRUE (edit->hasChangedSinceSaved());
    const auto& curve = param->getCurve();
    ASSERT_GT (curve.getNumPoints(), 2);
    for (int i = 0; i < curve.getNumPoints(); ++i)
    {
        const auto t = curve.getPointTime (i);
        // Touched at 1 s and released at 2 s. The extra 0.01 s on each side allows for playUntil
        // stopping on block boundaries.
        EXPECT_TRUE (t > 0.99 && t < 2.01 + AutomationRecordManager::touchReturnSeconds)
            << "a point at " << t << " s, outside the gesture and its return";
    }
    EXPECT_NEAR (curve.getValueAt (1.25, -1.0f), 0.7f, 1.0e-3f);
    EXPECT_NEAR (curve.getValueAt (1.75, -1.0f), 0.9f, 1.0e-3f);
    ASSERT_TRUE (edit->getUndoManager().canUndo());
    edit->getUndoManager().undo();
    // The lane was empty before the pass, so undoing the one step leaves no points.
    EXPECT_EQ (curve.getNumPoints(), 0) << "the gesture's automation is one undo step";
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (PluginListeningTest, MidiLearnBindsTheKnobTouchedInABraskoWindow)
{
    auto description = scanBundle ("Brasko");
    ASSERT_TRUE (description.has_value());
    auto* plugin = insert (*description, *track);
    ASSERT_NE (plugin, nullptr);
    auto* processor = plugin->getAudioPluginInstance();
    ASSERT_NE (processor, nullptr) << plugin->getLoadError();
    const auto& parameters = processor->getParameters();
    // Not the first parameter, so a binding that simply took index 0 would fail the checks below.
    auto knobIndex = 1;
    auto* param = plugin->getAutomatableParameters()[knobIndex];
    ASSERT_NE (param, nullptr);

    // Learning must be on before the knob is touched: the drag picks the parameter, and the next
    // controller message completes the mapping. It is switched off afterwards because this state
    // belongs to the engine, not the edit.
    engine->getMidiLearnState().setActive (true);
    dragInWindow (*parameters[knobIndex], 0.7f);
    auto& mappings = edit->getParameterControlMappings();
    mappings.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 20, 64));
    engine->getMidiLearnState().setActive (false);

    ASSERT_EQ (mappings.getNumMappings(), 1);
    auto mapping = mappings.getMappingForRow (0);
    EXPECT_EQ (mapping.controllerID, ParameterControlMappings::ccBase + 20);
    EXPECT_EQ (mapping.pluginID, plugin->getItemID().toString());
    EXPECT_EQ (mapping.parameterID, param->paramID);
    EXPECT_EQ (mappings.getParameterForRow (0), param);
    EXPECT_TRUE (param->getFullName().startsWith ("Brasko >> "));
}

//==============================================================================
TEST_F (PluginListeningTest, ALatencyChangeWhilePlayingStaysInTimeWithAPlainTrackFromTheNextBlock)
{
    auto& transport = edit->getTransport();
    // Allocated before the file is written, because the clicks take the context's sample rate.
    // They then stay exactly 100 output samples apart, with no conversion between the rates.
    transport.ensureContextAllocated();
    auto* context = transport.getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);
    edit->ensureNumberOfAudioTracks (2);
    auto tracks = getAudioTracks (*edit);
    // a click every 100 samples on both tracks, at the rate the transport plays
    auto clicks = writeWav (
        "clicks.wav", 48000, [] (int i) { return i % 100 == 0 ? 0.5f : 0.0f; }, 1, context->getSampleRate());
    addClip (*tracks[0], clicks, 0.0, 0.5);
    addClip (*tracks[1], clicks, 0.0, 0.5);
    insertToneKnob();
    ASSERT_NE (knob, nullptr);
    // Set before the rebuild and before playback, so the graph starts out compensating for 30
    // samples.
    knob->setDelay (30);
    context->rebuildIfNeeded();
    transport.setPosition (0.0);
    transport.play (false);
    juce::AudioBuffer<float> block (2, blockSize);
    // in time, both clicks sum to 1 at each multiple of 100; apart, each stands alone at 0.5
    // (the clip's reader rings a little around a click)
    auto blockIsInTime = [&] (juce::int64 start)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto v = block.getSample (0, i);
            // Precedence makes this a choice between two limits: on a multiple of 100 the sum must
            // be within 0.05 of 1, and elsewhere it must stay under 0.25. A lone click of 0.5
            // breaks either one.
            if ((start + i) % 100 == 0 ? std::abs (v - 1.0f) > 0.05f : std::abs (v) > 0.25f)
                return false;
        }
        return true;
    };
    // Eight blocks, 2048 samples, take playback well past the first delay before the timing is
    // judged.
    for (int b = 0; b < 8; ++b)
        context->process (block, 0, blockSize);
    // Read before the block is processed, so it is the position of the block's first sample.
    auto start = context->getPositionSamples();
    context->process (block, 0, blockSize);
    ASSERT_TRUE (blockIsInTime (start));

    // The step from 30 to 217 is 187 samples, not a multiple of 100. If the old compensation
    // stayed in use, the delayed clicks would land 87 samples past the plain ones and could not
    // pass for aligned.
    knob->setDelay (217);
    // the block of the change carries the turn-over inside the plug-in, but no gap: the plain
    // track's clicks are all there
    start = context->getPositionSamples();
    context->process (block, 0, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        if ((start + i) % 100 == 0)
        {
            // Only a lower bound: the plain track's 0.5 must be present, while the delayed click
            // may or may not fall on it in this block.
            EXPECT_GE (block.getSample (0, i), 0.45f) << "sample " << i << " of the block of the change";
        }
    }
    for (int b = 1; b < 20; ++b)
    {
        start = context->getPositionSamples();
        context->process (block, 0, blockSize);
        EXPECT_TRUE (blockIsInTime (start)) << "block " << b << " after the change";
    }
    transport.stop (false, false);
}

//==============================================================================
TEST_F (PluginListeningTest, AnUnrelatedUndoNeverGivesABuiltInPluginAnOlderState)
{
    auto* plugin = insertToneKnob();
    ASSERT_NE (knob, nullptr);
    edit->getUndoManager().clearUndoHistory();

    dragInWindow (*knob->tone, 0.8f);
    // Lets the state with 0.8 reach the plug-in's node, so that an older state exists for an undo
    // to bring back.
    runMessageLoop (*plugin);
    // a fader move, an autosave while it is the open step, and its undo
    edit->getUndoManager().beginNewTransaction ("Fader");
    volumeOf (*track).setVolumeDb (-6.0f);
    dragInWindow (*knob->tone, 0.2f);
    // The flush writes the state with 0.2 while the fader's transaction is open. If that write
    // became part of the transaction, the undo below would put 0.8 back into the plug-in.
    edit->flushState();
    edit->getUndoManager().undo();
    EXPECT_NEAR (knob->tone->get(), 0.2f, 1.0e-6f);
    edit->getUndoManager().redo();
    EXPECT_NEAR (knob->tone->get(), 0.2f, 1.0e-6f);

    auto reopened = saveAndReopen();
    ASSERT_NE (reopened, nullptr);
    auto* copied = dynamic_cast<ToneKnobProcessor*> (firstPluginOf (*reopened)->getAudioPluginInstance());
    ASSERT_NE (copied, nullptr);
    // The file must agree with the live knob: an undo that rolled back only the stored state would
    // show up here.
    EXPECT_NEAR (copied->tone->get(), 0.2f, 1.0e-6f);
}

TEST_F (PluginListeningTest, AnUnrelatedUndoNeverGivesAProductAnOlderState)
{
    for (const auto* name : { "Brasko", "Ondrel", "Kettavo", "Sostavo" })
    {
        TearDown();
        SetUp();
        SCOPED_TRACE (name);
        auto description = scanBundle (name);
        ASSERT_TRUE (description.has_value());
        auto* plugin = insert (*description, *track);
        ASSERT_NE (plugin, nullptr);
        auto* processor = plugin->getAudioPluginInstance();
        ASSERT_NE (processor, nullptr) << plugin->getLoadError();
        edit->getUndoManager().clearUndoHistory();

        // the first knob that takes values in between (not a switch)
        juce::AudioProcessorParameter* parameter = nullptr;
        // Steps above 100 leave out switches and short lists, which could not hold the in-between
        // values used below.
        for (auto* p : processor->getParameters())
            if (p->isAutomatable() && p->getNumSteps() > 100)
            {
                parameter = p;
                break;
            }
        ASSERT_NE (parameter, nullptr);
        // The reopened plug-in has its own parameter objects, so the same knob is found there by
        // index.
        const auto index = parameter->getParameterIndex();
        const auto first = parameter->getValue() < 0.5f ? 0.75f : 0.25f;
        dragInWindow (*parameter, first);
        runMessageLoop (*plugin);
        edit->getUndoManager().beginNewTransaction ("Fader");
        volumeOf (*track).setVolumeDb (-6.0f);
        // Further out on the same side, so the two values differ by 0.15, far more than the
        // tolerance. A knob starting at 0.3 goes to 0.75 and then to 0.9, and an undo that
        // restored the older state would show 0.75.
        const auto chosen = first < 0.5f ? 0.1f : 0.9f;
        dragInWindow (*parameter, chosen);
        edit->flushState(); // the autosave, while the fader's step is open
        edit->getUndoManager().undo();
        EXPECT_NEAR (parameter->getValue(), chosen, 1.0e-3f);

        auto reopened = saveAndReopen();
        ASSERT_NE (reopened, nullptr);
        auto* copy = firstPluginOf (*reopened);
        ASSERT_NE (copy, nullptr);
        ASSERT_NE (copy->getAudioPluginInstance(), nullptr);
        EXPECT_NEAR (copy->getAudioPluginInstance()->getParameters()[index]->getValue(), chosen, 1.0e-3f);
    }
}
} // namespace
} // namespace nq::te
