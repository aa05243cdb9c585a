/*
 * Checks the path of live MIDI from a virtual keyboard or an injected message to an instrument,
 * and from a controller to a parameter. The fixture adds a plugin whose output level shows whether
 * a note is held, so a test sends a message, runs one block and reads the level. Plugins and input
 * targets are set up before the playback context is built, since the rebuild takes them into the
 * plan. The MIDI learn tests build on the same fixture but watch the edit's parameter mappings and
 * need no audio block.
 */
#include "RecordingTestSupport.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/devices/MidiKeyChangeDispatcher.h"
#include "nq/te/model/MidiLearnState.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/ParameterChangeHandler.h"
#include "nq/te/devices/ParameterControlMappings.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/PluginList.h"
#include "nq/test/RealTimeHarness.h"

using namespace nq::te;

namespace
{
/** An instrument that plays a level of 0.5 while any note is held. */
class HoldingInstrument : public Plugin
{
public:
    using Plugin::Plugin;
    // The plugin factory set in SetUp compares this with the type property of the state that
    // addInstrument creates.
    static inline const char* xmlTypeName = "testholding";

    // All messages are counted before the block is filled, so the place of a message within the
    // block doesn't matter: a note-on late in the block makes the whole block sound, and a note-on
    // and its note-off in one block leave it silent.
    void applyToBuffer (const PluginRenderContext& rc) override
    {
        if (rc.bufferForMidiMessages != nullptr)
            for (const auto meta : *rc.bufferForMidiMessages)
            {
                auto m = meta.getMessage();
                // By JUCE's defaults a note-on with velocity 0 is taken as a note-off. A note-off
                // with nothing held is ignored, so the count can't go negative and swallow the
                // next note-on.
                if (m.isNoteOn())
                    ++held;
                else if (m.isNoteOff() && held > 0)
                    --held;
            }
        // This overwrites the buffer instead of adding to it, and it needs a buffer of at least
        // two channels.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (ch, rc.bufferStartSample),
                                               held > 0 ? 0.5f : 0.0f, rc.bufferNumSamples);
    }

private:
    // Carried from block to block. It counts notes without their pitch, so any note-off releases
    // one held note.
    int held = 0;
    void initialise (double, int) override {}
};

class LiveMidi : public test::RecordingTest
{
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        // The factory has to be in place before a test inserts the instrument. It returns null for
        // any other type.
        edit->getPluginCache().setExternalPluginFactory (
            [] (Edit& e, const juce::ValueTree& v) -> Plugin::Ptr
            {
                if (v.getProperty ("type").toString() == HoldingInstrument::xmlTypeName)
                    return new HoldingInstrument (e, v);
                return {};
            });
        auto& devices = engine->getDeviceManager();
        [[maybe_unused]] auto created = devices.createVirtualMidiDevice ("Bildschirm-Keyboard");
        // The new device has changed the device list, so the edit's inputs are refreshed before a
        // test asks for an instance.
        edit->getEditInputDevices().refresh();
        keyboard = dynamic_cast<MidiInputDevice*> (devices.findInputDeviceForID ("vmidiin:Bildschirm-Keyboard"));
        allInputs = dynamic_cast<MidiInputDevice*> (devices.findInputDeviceForID (DeviceManager::allMidiInsID));
        ASSERT_NE (keyboard, nullptr);
        ASSERT_NE (allInputs, nullptr);
        // The modes are set again for each test because the devices belong to the engine, which
        // outlives the edit, and one test leaves a mode switched on.
        keyboard->setMonitorMode (InputDevice::MonitorMode::automatic);
        allInputs->setMonitorMode (InputDevice::MonitorMode::automatic);
    }

    void TearDown() override
    {
        // The learn state belongs to the engine. A test that ends early at an assertion would
        // otherwise leave it active for the next one.
        engine->getMidiLearnState().setActive (false);
        RecordingTest::TearDown();
    }

    void addInstrument (AudioTrack& t)
    {
        // Index 0 puts the instrument ahead of the track's other plugins, so its overwriting of
        // the buffer doesn't undo their work.
        t.getPluginList().insertPlugin (PluginList::createPluginState (*edit, HoldingInstrument::xmlTypeName), 0);
    }

    /** The track plays what all MIDI inputs play, armed (heard while monitoring is automatic). */
    void feedFromAllInputs (AudioTrack& t)
    {
        auto& inst = instanceOf (*allInputs);
        inst.setTarget (t.getItemID(), false, nullptr);
        // The arm switch is set for a given target, so the target has to be set first.
        inst.setRecordingEnabled (t.getItemID(), true);
    }

    // Call this after the instruments and targets are set up, so that the rebuilt plan contains
    // them. The silent blocks run the new plan before a test takes its first level.
    EditPlaybackContext& startContext()
    {
        auto& transport = edit->getTransport();
        transport.ensureContextAllocated();
        transport.getCurrentPlaybackContext()->rebuildNow();
        device->runBlocksWithInput (2, [] (juce::int64, int) { return 0.0f; });
        return *transport.getCurrentPlaybackContext();
    }

    // Exactly one block is run, so a message sent just before has to take effect in that very
    // block. The level is the peak of the first output channel.
    float blockLevel()
    {
        device->runBlocksWithInput (1, [] (juce::int64, int) { return 0.0f; });
        return device->lastOutput().getMagnitude (0, 0, 256);
    }

    static juce::MidiMessage stamped (juce::MidiMessage m)
    {
        // The time stamp is in seconds, while the counter gives milliseconds.
        m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        return m;
    }

    /** Runs the message loop until the condition holds (the bound is only a safety net). */
    static bool dispatchUntil (const std::function<bool()>& condition)
    {
        // The condition is checked before each 5 ms slice, so the wait ends soon after it holds
        // and gives up after about 5 seconds. The check on return also covers the last slice.
        for (int i = 0; i < 1000 && !condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return condition();
    }

    MidiInputDevice* keyboard = nullptr;
    MidiInputDevice* allInputs = nullptr;
};
} // namespace

TEST_F (LiveMidi, AKeyboardNoteSoundsAnInstrumentTrackOnAllMidiInputsWhileStopped)
{
    addInstrument (track (1));
    feedFromAllInputs (track (1));
    startContext();
    EXPECT_FALSE (edit->getTransport().isPlaying());
    EXPECT_EQ (blockLevel(), 0.0f);

    // The note enters at the keyboard, but the track's target is set on the device for all inputs,
    // so the message has to be passed on between the two.
    keyboard->handleIncomingMidiMessage (stamped (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100)), 7);
    EXPECT_GT (blockLevel(), 0.1f); // in the next block
    keyboard->handleIncomingMidiMessage (stamped (juce::MidiMessage::noteOff (1, 60)), 7);
    EXPECT_EQ (blockLevel(), 0.0f);

    // not armed and automatic: not heard; switched on: heard
    instanceOf (*allInputs).setRecordingEnabled (track (1).getItemID(), false);
    edit->getTransport().getCurrentPlaybackContext()->rebuildNow();
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 62, (juce::uint8)100), 7);
    // The instrument never received this note-on, so its count is still 0 and the next one starts
    // from silence.
    EXPECT_EQ (blockLevel(), 0.0f);
    // No explicit rebuild follows here, so the new mode has to take effect by the next block.
    allInputs->setMonitorMode (InputDevice::MonitorMode::on);
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 62, (juce::uint8)100), 7);
    EXPECT_GT (blockLevel(), 0.1f);
}

TEST_F (LiveMidi, AnInjectedNoteSoundsWithinOneBlockWithoutAnyInput)
{
    addInstrument (track (0));
    startContext();
    EXPECT_EQ (blockLevel(), 0.0f);
    // Track 0 is not the target of an input, so the injected message is the only thing that can
    // sound it.
    track (0).injectLiveMidiMessage (stamped (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90)),
                                     createUniqueMPESourceID());
    EXPECT_GT (blockLevel(), 0.1f);
    track (0).injectLiveMidiMessage (stamped (juce::MidiMessage::noteOff (1, 64)), createUniqueMPESourceID());
    EXPECT_EQ (blockLevel(), 0.0f);
}

TEST_F (LiveMidi, TracksAndAKeyboardSendingInOneBlockEachHearTheirOwnMessages)
{
    addInstrument (track (0));
    addInstrument (track (1));
    feedFromAllInputs (track (1));
    startContext();
    track (0).injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), createUniqueMPESourceID());
    // The level of one instrument is measured first, so the comparison below doesn't depend on
    // what fader and pan make of the 0.5.
    auto one = blockLevel();
    ASSERT_GT (one, 0.1f);
    track (0).injectLiveMidiMessage (juce::MidiMessage::noteOff (1, 64), createUniqueMPESourceID());
    ASSERT_EQ (blockLevel(), 0.0f);

    // the sources' messages share the plan's storage: the keyboard's must not land in the track's
    // (its note-off first would silence track 0)
    track (0).injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), createUniqueMPESourceID());
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 60), 7);
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8)90), 7);
    // Track 1 ignores the note-off, as nothing is held there, and then holds note 61, while track
    // 0 holds note 64. Two equal levels add up to twice the measured one, and a silenced track
    // would leave just one.
    EXPECT_NEAR (blockLevel(), 2.0f * one, 1.0e-4f);
}

TEST_F (LiveMidi, TheKeyDispatcherHearsTheKeyboardOnItsTrackButNotInjectedNotes)
{
    struct Keys : MidiKeyChangeDispatcher::Listener
    {
        // Only the first list of notes is kept. The other two are not looked at.
        void midiKeyStateChanged (AudioTrack* t, const juce::Array<int>& on, const juce::Array<int>&,
                                  const juce::Array<int>&) override
        {
            for (auto n : on)
                heard.push_back ({ t, n });
        }
        std::vector<std::pair<AudioTrack*, int>> heard;
    } keys;
    juce::SharedResourcePointer<MidiKeyChangeDispatcher> dispatcher;
    dispatcher->addListener (keys);
    feedFromAllInputs (track (1));

    // The injected note goes first, so if it were reported like the keyboard's, it would be
    // expected ahead of note 60 in the list checked below.
    track (1).injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8)90), 3);
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 3);
    // No audio block is run here: the report arrives while the message loop runs.
    EXPECT_TRUE (dispatchUntil ([&] { return !keys.heard.empty(); }));
    // The listener is a local object and the dispatcher is shared, so it is removed before the
    // assertions below, which may leave the function.
    dispatcher->removeListener (keys);

    ASSERT_EQ (keys.heard.size(), 1u);
    EXPECT_EQ (keys.heard[0].first, &track (1));
    EXPECT_EQ (keys.heard[0].second, 60);
}

TEST_F (LiveMidi, PlayingLiveMidiMonitoringAndRecordingAllocateNothingOnTheAudioThread)
{
    addInstrument (track (1));
    feedFromAllInputs (track (1));
    input->setMonitorMode (InputDevice::MonitorMode::on);
    // A buffer length above zero brings this buffer into the measured run. It is put back to zero
    // at the end because the input outlives the test.
    input->updateRetrospectiveBufferLength (1.0);
    armAudio (track (0));
    auto& transport = edit->getTransport();
    transport.setPosition (0.0);
    transport.record (false);
    // These blocks run before the counting starts, so what it costs to take up the new plan is not
    // measured.
    device->runBlocks (4); // the plan is picked up

    int block = 0;
    auto& instrumentTrack = track (1); // looked up here: the lookup itself allocates
    // The body runs 200 times and alternates note-on and note-off, so it ends on a note-off with
    // no note left held.
    auto traffic = nq::test::heapTrafficOf (
        [&] (int)
        {
            // messages arrive as the keyboard and a note preview send them
            auto on = (block++ % 2) == 0;
            auto m = on ? juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) : juce::MidiMessage::noteOff (1, 60);
            // The messages go straight into the queues the audio side reads, so work that
            // handleIncomingMidiMessage does for the message thread is left out of the count.
            keyboard->getLiveQueue().push (m, 1);
            allInputs->getLiveQueue().push (m, 1);
            instrumentTrack.getLiveMidiQueue().push (m, 2);
            device->runBlocks (1);
        },
        200);
    EXPECT_EQ (traffic, 0u);
    transport.stop (false, false);
    EXPECT_EQ (transport.getLastRecordedClips().size(), 2); // the audio and the MIDI were recorded meanwhile
    input->updateRetrospectiveBufferLength (0.0);
}

//==============================================================================
namespace
{
class MidiLearn : public LiveMidi
{
protected:
    AutomatableParameter& volumeParameter() { return *volumeOf (track (0)).getAutomatableParameters()[0]; }

    // A gesture begins and ends without a change of value, so the touch alone has to mark the
    // parameter for learning.
    void touch (AutomatableParameter& p)
    {
        p.parameterChangeGestureBegin();
        p.parameterChangeGestureEnd();
    }

    void send (const juce::MidiMessage& m)
    {
        keyboard->handleIncomingMidiMessage (m, 1);
        // Pending messages are dispatched at once, so a test can check the mapping or the
        // parameter as soon as this returns, without running the message loop.
        edit->getParameterControlMappings().dispatchPendingMessages();
    }
};
} // namespace

TEST_F (MidiLearn, ATouchThenController7OnChannel1BindsItAndLaterValuesMoveTheParameter)
{
    auto& mappings = edit->getParameterControlMappings();
    auto& param = volumeParameter();
    touch (param); // learn is off: nothing waits
    EXPECT_FALSE (edit->getParameterChangeHandler().isParameterPending());

    engine->getMidiLearnState().setActive (true);
    touch (param);
    EXPECT_TRUE (edit->getParameterChangeHandler().isParameterPending());
    send (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_FALSE (edit->getParameterChangeHandler().isParameterPending());
    ASSERT_EQ (mappings.getNumMappings(), 1);
    auto m = mappings.getMappingForRow (0);
    // The ID is 0x10000 plus the controller number, here 7. The channel is kept apart from it.
    EXPECT_EQ (m.controllerID, 0x10007);
    EXPECT_EQ (m.channel, 1);
    EXPECT_EQ (mappings.getParameterForRow (0), &param);
    engine->getMidiLearnState().setActive (false);

    struct Row
    {
        int value;
        float normalised;
    };
    // The value 64 comes last and leaves the parameter at about 0.504, where a stray 0 from
    // another channel or controller would be noticed.
    for (auto row : { Row { 0, 0.0f }, Row { 127, 1.0f }, Row { 64, 64.0f / 127.0f } })
    {
        send (juce::MidiMessage::controllerEvent (1, 7, row.value));
        EXPECT_NEAR (param.getCurrentNormalisedValue(), row.normalised, 1.0e-4f) << row.value;
    }
    // another channel or controller moves nothing
    send (juce::MidiMessage::controllerEvent (2, 7, 0));
    send (juce::MidiMessage::controllerEvent (1, 8, 0));
    EXPECT_NEAR (param.getCurrentNormalisedValue(), 64.0f / 127.0f, 1.0e-4f);

    // the binding is kept with the edit
    auto saved = edit->state.getChildWithName (IDs::CONTROLLERMAPPINGS);
    // The mapping is looked up in the edit's own state tree, the part that is saved, and not in
    // the mappings object.
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ ((int)saved.getChild (0)[IDs::controllerID], 0x10007);
    EXPECT_EQ ((int)saved.getChild (0)[IDs::channel], 1);
    EXPECT_EQ (saved.getChild (0)[IDs::paramID].toString(), param.paramID);
}

TEST_F (MidiLearn, AnNrpnBindsWithItsOwnIdAndMovesTheParameter)
{
    auto& param = volumeParameter();
    engine->getMidiLearnState().setActive (true);
    touch (param);
    // Number and value are 14 bits wide and travel as two 7-bit halves. Number 130 goes out as 1
    // and 2, since 1 * 128 + 2 = 130, and value 8000 as 64 and then 62, since 62 * 128 + 64 =
    // 8000.
    auto nrpn = [this] (int number, int value)
    {
        send (juce::MidiMessage::controllerEvent (3, 99, number >> 7));
        send (juce::MidiMessage::controllerEvent (3, 98, number & 127));
        send (juce::MidiMessage::controllerEvent (3, 38, value & 127)); // data entry: fine part first
        send (juce::MidiMessage::controllerEvent (3, 6, value >> 7));
    };
    nrpn (130, 8000);
    auto& mappings = edit->getParameterControlMappings();
    ASSERT_EQ (mappings.getNumMappings(), 1);
    // NRPN IDs start at 0x20000, so they can't collide with plain controllers, whose IDs start at
    // 0x10000.
    EXPECT_EQ (mappings.getMappingForRow (0).controllerID, 0x20000 + 130);
    EXPECT_EQ (mappings.getMappingForRow (0).channel, 3);
    engine->getMidiLearnState().setActive (false);

    // 16383 is 127 * 128 + 127, the highest 14-bit value, and has to reach the top of the range.
    // Scaling by the coarse half alone would not show here, as both halves are at their maximum.
    nrpn (130, 16383);
    EXPECT_NEAR (param.getCurrentNormalisedValue(), 1.0f, 1.0e-4f);
    nrpn (130, 0);
    EXPECT_NEAR (param.getCurrentNormalisedValue(), 0.0f, 1.0e-4f);
}
