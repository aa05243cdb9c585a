/*
 * Drives an edit's transport, input assignments, key events and freeze file paths on an engine
 * with a fake audio device. The fixture builds engine, devices and edit in that order and takes
 * the edit down before the engine. The tests act through the transport or an input's instance and
 * may then look into the edit's state tree, because loop, cursor and targets are stored there.
 * Notifications arrive through the message queue, so a test that counts on them has to pump it
 * before it checks.
 */
#include "EngineTestSupport.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/devices/MidiKeyChangeDispatcher.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace nq::te;

namespace
{
/** An engine with a fake two-input device and a fresh empty edit with two audio tracks. */
class EditWithDevices : public testing::Test
{
protected:
    void SetUp() override
    {
        test::forgetEngineSettings ("NqTeEditDevices"); // virtual MIDI inputs of an earlier test
        engine =
            std::make_unique<Engine> ("NqTeEditDevices", nullptr, std::make_unique<test::ManualDevicesBehaviour>());
        // The device type has to be registered before initialise, which sets up the devices. Its
        // four input channels are offered as stereo pairs, 1+2 and 3+4, which give the device IDs
        // used below.
        engine->getDeviceManager().getAudioDeviceManager().addAudioDeviceType (std::make_unique<test::FakeDeviceType> (
            juce::StringArray { "in1", "in2", "in3", "in4" }, juce::StringArray { "o1", "o2" }));
        engine->getDeviceManager().initialise();
        edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit"));
        edit->ensureNumberOfAudioTracks (2);
        // Adding the tracks may have left undo steps; clearing them lets a later canUndo speak for
        // the test's own actions alone.
        edit->getUndoManager().clearUndoHistory();
    }

    void TearDown() override
    {
        // The edit was created on the engine, so it has to go first. The scratch folder is a plain
        // member and outlives both, since members are destroyed after TearDown.
        edit.reset();
        engine.reset();
    }

    InputDeviceInstance& instanceFor (const juce::String& deviceID)
    {
        auto* instance = edit->getEditInputDevices().getInstanceForDeviceID (deviceID);
        EXPECT_NE (instance, nullptr) << deviceID;
        return *instance;
    }

    EditItemID track (int index) { return getAudioTracks (*edit)[index]->itemID; }

    std::unique_ptr<Engine> engine;
    // Has to stay above folder, whose initialiser calls scratch.get(); members are initialised in
    // the order of declaration.
    nq::test::ScratchFolder scratch;
    juce::File folder = scratch.get();
    std::unique_ptr<Edit> edit;
};

struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST_F (EditWithDevices, TransportPlaysRecordsAndStopsAndTellsItsListeners)
{
    auto& transport = edit->getTransport();
    CountingListener listener;
    transport.addChangeListener (&listener);

    EXPECT_FALSE (transport.isPlaying());
    transport.play (true); // a machine-control message only: nothing starts here
    EXPECT_FALSE (transport.isPlaying());
    transport.play (false);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_TRUE (transport.isPlayContextActive());
    transport.record (false);
    EXPECT_TRUE (transport.isRecording());
    transport.stop (false, false);
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_FALSE (transport.isRecording());

    // Change messages are queued, so they are delivered by hand here. Several changes can be
    // merged into one callback, hence at least 1 and no exact count.
    transport.dispatchPendingMessages();
    EXPECT_GE (listener.changes, 1);
    transport.removeChangeListener (&listener);
}

TEST_F (EditWithDevices, LoopRangeLoopingAndCursorLiveInTheEditButOutsideUndo)
{
    auto& transport = edit->getTransport();
    // Ends given in the wrong order are swapped, 8 to 2 becoming 2 to 8. The next range is cut at
    // zero and not moved: -3 to 4 becomes 0 to 4, so its end stays.
    transport.setLoopRange ({ 8.0, 2.0 });
    EXPECT_DOUBLE_EQ (transport.getLoopRange().getStart(), 2.0);
    EXPECT_DOUBLE_EQ (transport.getLoopRange().getEnd(), 8.0);
    transport.setLoopRange ({ -3.0, 4.0 });
    EXPECT_DOUBLE_EQ (transport.getLoopRange().getStart(), 0.0);
    EXPECT_DOUBLE_EQ (transport.getLoopRange().getEnd(), 4.0);

    transport.setLooping (true);
    transport.setPosition (-5.0);
    EXPECT_DOUBLE_EQ (transport.getPosition(), 0.0);
    transport.setPosition (12.5);

    EXPECT_FALSE (edit->getUndoManager().canUndo());
    // Reads the node and not the transport, to prove that the values are in the edit's own tree.
    auto node = edit->state.getChildWithName ("TRANSPORT");
    EXPECT_TRUE (static_cast<bool> (node["looping"]));
    EXPECT_DOUBLE_EQ (static_cast<double> (node["position"]), 12.5);

    // The application switches looping off through the property itself.
    node.setProperty ("looping", false, nullptr);
    // The getter has to follow a write to the tree that did not pass through setLooping.
    EXPECT_FALSE (transport.isLooping());
}

TEST_F (EditWithDevices, StopAllTransportsStopsEveryEditOfTheEngine)
{
    auto second = createEmptyEdit (*engine, folder.getChildFile ("Other.tracktionedit"));
    edit->getTransport().play (false);
    second->getTransport().record (false);
    EXPECT_EQ (TransportControl::getAllActiveTransports (*engine).size(), 2);

    TransportControl::stopAllTransports (*engine, false, true);
    EXPECT_FALSE (edit->getTransport().isPlaying());
    EXPECT_FALSE (second->getTransport().isRecording());
}

TEST_F (EditWithDevices, EveryInputDeviceHasAnInstanceInTheEdit)
{
    juce::StringArray ids;
    for (auto* instance : edit->getEditInputDevices().getAllInputDevices())
        ids.add (instance->owner.getDeviceID());
    // The order counts too, as StringArray compares element by element: the wave pairs first, then
    // the entry for all MIDI inputs.
    EXPECT_EQ (ids, (juce::StringArray { "wavein:1+2", "wavein:3+4", DeviceManager::allMidiInsID }));
    EXPECT_TRUE (edit->state.getChildWithName ("INPUTDEVICES").isValid());
}

TEST_F (EditWithDevices, TargetsAreUndoableAndStoredInTheEdit)
{
    auto& input = instanceFor ("wavein:1+2");
    auto* um = &edit->getUndoManager();

    edit->getUndoManager().beginNewTransaction ("Assign input");
    ASSERT_TRUE (input.setTarget (track (0), false, um).has_value());
    // Each assignment gets its own transaction, so the single undo further down takes back the
    // second target and leaves the first.
    edit->getUndoManager().beginNewTransaction ("Assign input");
    ASSERT_TRUE (input.setTarget (track (1), false, um).has_value());
    EXPECT_EQ (input.getTargets(), (juce::Array<EditItemID> { track (0), track (1) }));
    EXPECT_TRUE (input.setTarget (track (1), false, um).has_value()); // already there: no second entry
    EXPECT_EQ (input.getTargets().size(), 2);

    auto stored = edit->state.getChildWithName ("INPUTDEVICES").getChildWithProperty ("deviceID", "wavein:1+2");
    EXPECT_EQ (stored.getNumChildren(), 2);
    EXPECT_TRUE (stored.getChild (0).hasType ("INPUTDEVICEDESTINATION"));

    edit->getUndoManager().undo();
    EXPECT_EQ (input.getTargets(), (juce::Array<EditItemID> { track (0) }));
    edit->getUndoManager().redo();
    EXPECT_EQ (input.getTargets().size(), 2);

    // Moving the input to one track takes it away from the others.
    ASSERT_TRUE (input.setTarget (track (1), true, um).has_value());
    EXPECT_EQ (input.getTargets(), (juce::Array<EditItemID> { track (1) }));

    // Track 0 lost the input in the move just before, so removing it is an error and not a silent
    // success.
    EXPECT_TRUE (input.removeTarget (track (0), um).failed());
    EXPECT_TRUE (input.removeTarget (track (1), um).wasOk());
    EXPECT_TRUE (input.getTargets().isEmpty());
    EXPECT_FALSE (input.setTarget (EditItemID(), false, um).has_value());
}

TEST_F (EditWithDevices, ArmingIsPerTargetAndOutsideUndo)
{
    auto& input = instanceFor ("wavein:3+4");
    ASSERT_TRUE (input.setTarget (track (0), false, &edit->getUndoManager()).has_value());
    ASSERT_TRUE (input.setTarget (track (1), false, &edit->getUndoManager()).has_value());
    // The assignments above can be undone; without this the canUndo check could not show that
    // arming adds nothing.
    edit->getUndoManager().clearUndoHistory();

    EXPECT_FALSE (input.isRecordingActive());
    input.setRecordingEnabled (track (1), true);
    EXPECT_TRUE (input.isRecordingEnabled (track (1)));
    EXPECT_FALSE (input.isRecordingEnabled (track (0)));
    EXPECT_TRUE (input.isRecordingActive());
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // Arming a track the input does not feed changes nothing.
    instanceFor ("wavein:1+2").setRecordingEnabled (track (0), true);
    EXPECT_FALSE (instanceFor ("wavein:1+2").isRecordingActive());
}

TEST_F (EditWithDevices, AnInputThatGoesAwayAndComesBackKeepsItsTracks)
{
    auto& devices = engine->getDeviceManager();
    ASSERT_TRUE (devices.createVirtualMidiDevice ("Pads").has_value());
    // Instances are brought into line with the devices by refresh, so it follows each time a
    // device is created or deleted.
    edit->getEditInputDevices().refresh();
    ASSERT_TRUE (instanceFor ("vmidiin:Pads").setTarget (track (0), false, nullptr).has_value());

    devices.deleteVirtualMidiDevice ("Pads");
    edit->getEditInputDevices().refresh();
    // Only the instance is gone. The assignment has to stay in the edit, since nothing sets a
    // target again before the check at the end.
    EXPECT_EQ (edit->getEditInputDevices().getInstanceForDeviceID ("vmidiin:Pads"), nullptr);

    ASSERT_TRUE (devices.createVirtualMidiDevice ("Pads").has_value());
    edit->getEditInputDevices().refresh();
    EXPECT_EQ (instanceFor ("vmidiin:Pads").getTargets(), (juce::Array<EditItemID> { track (0) }));
}

TEST_F (EditWithDevices, KeysPlayedIntoAMidiInputReachTheTracksItFeeds)
{
    struct KeyListener : MidiKeyChangeDispatcher::Listener
    {
        void midiKeyStateChanged (AudioTrack* t, const juce::Array<int>& on, const juce::Array<int>& vel,
                                  const juce::Array<int>& off) override
        {
            // Notes are collected over all calls, because on and off may arrive in separate ones;
            // the track is that of the last call.
            track = t, notesOn.addArray (on), velocities.addArray (vel), notesOff.addArray (off);
        }
        AudioTrack* track = nullptr;
        juce::Array<int> notesOn, velocities, notesOff;
    };

    auto& devices = engine->getDeviceManager();
    ASSERT_TRUE (devices.createVirtualMidiDevice ("Bildschirm-Keyboard").has_value());
    edit->getEditInputDevices().refresh();
    ASSERT_TRUE (instanceFor ("vmidiin:Bildschirm-Keyboard").setTarget (track (1), false, nullptr).has_value());

    // This pointer shares one object within the process, so the listener sits on the same
    // dispatcher that the input reports to.
    juce::SharedResourcePointer<MidiKeyChangeDispatcher> dispatcher;
    KeyListener listener;
    dispatcher->addListener (listener);
    auto* keyboard = dynamic_cast<MidiInputDevice*> (devices.findInputDeviceForID ("vmidiin:Bildschirm-Keyboard"));
    ASSERT_NE (keyboard, nullptr);
    auto source = createUniqueMPESourceID();
    EXPECT_NE (source, createUniqueMPESourceID());
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), source);
    // A controller between the notes must not show up among the keys: 64 and 127 are absent from
    // the lists checked below.
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 64, 127), source);
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 60), source);
    // Key changes reach listeners through the message queue, so it runs for 100 ms before the
    // results are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    dispatcher->removeListener (listener);

    EXPECT_EQ (listener.track, getAudioTracks (*edit)[1]);
    EXPECT_EQ (listener.notesOn, (juce::Array<int> { 60 }));
    EXPECT_EQ (listener.velocities, (juce::Array<int> { 100 }));
    EXPECT_EQ (listener.notesOff, (juce::Array<int> { 60 }));
}

TEST_F (EditWithDevices, FreezeFilesLieInTheEditsTemporaryFolderOnePerTrack)
{
    auto cache = folder.getChildFile ("Audio").getChildFile ("Cache");
    edit->setTempDirectory (cache);
    auto tracks = getAudioTracks (*edit);
    // The name is derived per track, so two tracks of one edit do not overwrite each other's
    // freeze file.
    auto first = getFreezeFileForTrack (*tracks[0]);
    auto second = getFreezeFileForTrack (*tracks[1]);
    EXPECT_EQ (first.getParentDirectory(), cache);
    EXPECT_EQ (first.getFileExtension(), ".freeze");
    EXPECT_NE (first, second);
    EXPECT_FALSE (cache.exists()); // asking does not create the folder
}
