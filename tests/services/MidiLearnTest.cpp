/*
 * Exercises MidiLearnService against a real project: how it names controllers, what hint it shows
 * while learn mode is on, and how bindings are listed, saved and removed. Bindings are put
 * straight into the edit's mappings or made by touching a parameter and then sending a controller
 * message. The service is built on the fixture's context and project service, and the tests watch
 * it through a listener that counts change calls. Several tests close or replace the project,
 * since learn mode must not outlive it.
 */
#include "ServicesFixture.h"

#include "nq/services/midi/MidiLearnService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/MidiLearnState.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/ParameterChangeHandler.h"
#include "nq/te/devices/ParameterControlMappings.h"
#include "nq/te/model/VolumeAndPanPlugin.h"
#include "nq/te/model/PluginList.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/PluginCache.h"
#include "nq/test/Vst3Host.h"

using nq::services::MidiLearnService;

namespace
{
// Only counts. Tests compare the count before and after a step, as one action may notify more than
// once. It must be removed from the service before it leaves the test's scope, because the service
// lives until TearDown.
struct LearnListener : MidiLearnService::Listener
{
    void midiLearnChanged() override { ++calls; }
    int calls = 0;
};
} // namespace

class MidiLearnTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it provides the context and project service that the next line
        // dereferences.
        ServicesTest::SetUp();
        learn = std::make_unique<MidiLearnService> (*context, *projectService);
    }
    void TearDown() override
    {
        // Reverse order of SetUp, so the service goes while the objects it was built on still
        // exist.
        learn.reset();
        ServicesTest::TearDown();
    }

    /** A plug-in entry on a new track and a binding of controller 7 on channel 2 to it. */
    juce::String bindController (int controllerId, const juce::String& parameter)
    {
        auto& track = addTrack ("Synth");
        // Only a state entry with a name and no hosted plug-in behind it, which is enough for a
        // binding to be listed as "Lead > cutoff".
        auto state = nq::te::PluginList::createPluginState (edit(), "vst");
        state.setProperty (nq::te::IDs::name, "Lead", nullptr);
        track.getPluginList().insertPlugin (state, -1);
        const auto pluginId = state[nq::te::IDs::id].toString();
        // The ID passed in carries its kind above the low 16 bits, as in 0x10000 | 74 for CC 74;
        // the 2 is the channel.
        edit().getParameterControlMappings().addMapping ({ controllerId, 2, pluginId, parameter });
        // Announces the new binding through the engine's learn state; the tests look for it in the
        // saved state after this call.
        context->getEngine().getMidiLearnState().assignmentChanged (nq::te::MidiLearnState::ChangeType::added);
        return pluginId;
    }

    std::unique_ptr<MidiLearnService> learn;
};

TEST_F (MidiLearnTest, ControllersAreDescribedByKind)
{
    // The high bits choose the kind and the low ones give the number: 0x1234 is 4660. For an NRPN
    // the 0x8000 bit is not part of the number, so 0x8005 reads as 5. An ID without kind bits
    // falls back to "Controller".
    const std::pair<int, const char*> cases[] {
        { 0x40000, "Aftertouch (channel 3)" },      { 0x30000 | 0x1234, "RPN 4660 (channel 3)" },
        { 0x20000 | 0x8005, "NRPN 5 (channel 3)" }, { 0x10000 | 3, "CC 3 (channel 3)" },
        { 42, "Controller 42 (channel 3)" },
    };
    for (auto [id, text] : cases)
        EXPECT_EQ (MidiLearnService::describeController (id, 3), text) << id;
    // The name is taken from JUCE's table instead of being spelled out. CC 3 above has no name
    // there, so its text goes from the number straight to the channel.
    EXPECT_EQ (MidiLearnService::describeController (0x10000 | 7, 1),
               juce::String ("CC 7 ") + juce::MidiMessage::getControllerName (7) + " (channel 1)");
}

TEST_F (MidiLearnTest, LearnModeGoesOffWithTheProjectAndShowsAHint)
{
    LearnListener listener;
    learn->addListener (listener);
    EXPECT_EQ (learn->getLearnHint(), "");
    learn->setLearnActive (true);
    EXPECT_TRUE (learn->isLearnActive());
    EXPECT_EQ (learn->getLearnHint(), "Touch a control in the DAW (plugin or mixer)");
    EXPECT_GE (listener.calls, 1);

    closeProject();
    EXPECT_FALSE (learn->isLearnActive());
    // Without a project the queries answer with an empty list or null, and a removal reports an
    // error.
    EXPECT_TRUE (learn->getMappings().empty());
    EXPECT_EQ (learn->getMappingsOfEdit(), nullptr);
    EXPECT_EQ (nq::test::messageOf (learn->removeMapping (0)), "No project is open.");
    learn->removeListener (listener);
}

TEST_F (MidiLearnTest, NewBindingsAreSavedAndRemovalIsSavedWithTheEdit)
{
    bindController (0x10000 | 74, "cutoff");
    bindController (0x10000 | 1, "vibrato");
    auto saved = edit().state.getChildWithName (nq::te::IDs::CONTROLLERMAPPINGS);
    ASSERT_TRUE (saved.isValid()) << "a new binding is stored with the project";
    EXPECT_EQ (saved.getNumChildren(), 2);

    auto mappings = learn->getMappings();
    ASSERT_EQ (mappings.size(), 2u);
    EXPECT_EQ (mappings[0].parameterName, "Lead > cutoff");
    EXPECT_EQ (mappings[1].controller,
               juce::String ("CC 1 ") + juce::MidiMessage::getControllerName (1) + " (channel 2)");

    // The undo names are kept to show that a refused removal adds no step. With two mappings, -1
    // and 2 lie just outside the valid indexes 0 and 1.
    const auto steps = undoNames();
    for (int bad : { -1, 2 })
        EXPECT_EQ (nq::test::messageOf (learn->removeMapping (bad)), "Mapping not found.");
    EXPECT_EQ (undoNames(), steps);

    LearnListener listener;
    learn->addListener (listener);
    ASSERT_TRUE (learn->removeMapping (0));
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Remove MIDI mapping");
    // Fetched again, because the earlier handle would go on showing the old tree if the removal
    // had put a new one in its place.
    saved = edit().state.getChildWithName (nq::te::IDs::CONTROLLERMAPPINGS);
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ (saved.getChild (0)[nq::te::IDs::paramID].toString(), "vibrato");

    // Saving, closing and opening again shows that the removal reached the file and not just the
    // edit in memory. The path is noted before the project closes, as it is needed to open it
    // again.
    ASSERT_TRUE (projectService->saveProject());
    const auto editFile = projectService->getEditFile();
    closeProject();
    ASSERT_TRUE (projectService->openProject (editFile));
    auto reopened = learn->getMappings();
    ASSERT_EQ (reopened.size(), 1u) << "the removal was saved with the edit";
    EXPECT_EQ (reopened[0].parameterName, "Lead > vibrato");

    learn->removeAllMappings();
    EXPECT_TRUE (learn->getMappings().empty());
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Remove all MIDI mappings");
    learn->removeListener (listener);
}

TEST_F (MidiLearnTest, TouchingAControlChangesTheHintAndBindingsShowTheParametersName)
{
    auto& track = addTrack ("Vocals");
    auto* volume = track.getVolumePlugin();
    ASSERT_NE (volume, nullptr);
    auto* parameter = volume->getAutomatableParameterByID ("volume");
    ASSERT_NE (parameter, nullptr);

    LearnListener listener;
    learn->addListener (listener);
    learn->setLearnActive (true);
    // Taken after learn mode is switched on, since that notifies too and would hide a missing call
    // for the touch.
    const int before = listener.calls;
    edit().getParameterChangeHandler().parameterChanged (*parameter);
    // Runs the waiting messages first, so that a notification sent through the message queue is
    // counted as well.
    nq::test::deliverPendingMessages();
    EXPECT_GT (listener.calls, before) << "the hint is redrawn";
    EXPECT_EQ (learn->getLearnHint(), "Now move the hardware knob or pad for Vocals: Volume");

    edit().getParameterControlMappings().addMapping ({ 0x10000 | 7, 1, volume->itemID.toString(), "volume" });
    context->getEngine().getMidiLearnState().assignmentChanged (nq::te::MidiLearnState::ChangeType::added);
    const auto mappings = learn->getMappings();
    ASSERT_EQ (mappings.size(), 1u);
    // Here the ID leads to a live parameter, so the list shows its full name and not the parameter
    // ID as it does for the bare entry "Lead".
    EXPECT_EQ (mappings[0].parameterName, parameter->getFullName());
    EXPECT_TRUE (mappings[0].parameterName.contains ("Volume"));

    // another project: learn mode off, listeners told, the old edit's touches no longer heard
    const int beforeChange = listener.calls;
    // Creating a project replaces the open one without an explicit close, and learn mode must
    // still go off.
    ASSERT_TRUE (projectService->createProject (folder.get(), "Other"));
    EXPECT_FALSE (learn->isLearnActive());
    EXPECT_GT (listener.calls, beforeChange);
    EXPECT_EQ (learn->getLearnHint(), "");
    learn->removeListener (listener);
}

TEST_F (MidiLearnTest, WhileArmedTheHintNamesThePluginAndParameterTouchedInItsWindow)
{
    auto bundle = folder.get().getChildFile ("vst3").getChildFile ("Brasko.vst3");
    // Works on a copy in the test's folder, leaving the bundle in the build tree as it is.
    ASSERT_TRUE (nq::test::vst3BundleInBuildTree ("Brasko").copyDirectoryTo (bundle));
    const auto description = nq::test::Vst3Host().describe (bundle);
    ASSERT_TRUE (description.has_value()) << description.error().message;
    auto& known = context->getEngine().getPluginManager().knownPluginList;
    known.addType (*description);
    // Takes the type out of the engine's list however the test ends, also when an ASSERT returns
    // early. It captures by reference, so it has to be declared after known and description, which
    // are then destroyed later than the guard.
    const auto forget = juce::ScopeGuard ([&] { known.removeType (*description); });
    auto& track = addTrack ("Guitar");
    auto node =
        track.getPluginList().insertPlugin (nq::te::ExternalPlugin::create (context->getEngine(), *description), 0);
    auto* plugin = dynamic_cast<nq::te::ExternalPlugin*> (edit().getPluginCache().getPluginFor (node).get());
    ASSERT_NE (plugin, nullptr);
    // A plug-in object exists even if loading failed, so the instance is checked separately and
    // the load error printed.
    ASSERT_NE (plugin->getAudioPluginInstance(), nullptr) << plugin->getLoadError();
    auto* pan = track.getVolumePlugin()->getAutomatableParameterByID ("pan");
    ASSERT_NE (pan, nullptr);

    struct Row
    {
        const char* name;
        int knob; // the index of the processor's parameter touched in the window, or -1 for the track's pan
    };
    learn->setLearnActive (true);
    ASSERT_EQ (learn->getLearnHint(), "Touch a control in the DAW (plugin or mixer)");
    // each touch makes its control the one waiting
    for (const auto& row : { Row { "a knob in the window", 0 }, Row { "another knob", 3 }, Row { "the pan", -1 } })
    {
        SCOPED_TRACE (row.name);
        juce::String expected;
        if (row.knob >= 0)
        {
            // what the host does when the plug-in's editor begins and ends an edit
            auto* knob = plugin->getAudioPluginInstance()->getParameters()[row.knob];
            // JUCE's array returns null for an index out of range, so this also catches a plug-in
            // with too few parameters.
            ASSERT_NE (knob, nullptr);
            knob->beginChangeGesture();
            knob->endChangeGesture();
            expected = "Brasko: " + knob->getName (256);
        }
        else
        {
            // A gesture without a change of value is enough to count as a touch.
            pan->parameterChangeGestureBegin();
            pan->parameterChangeGestureEnd();
            expected = "Guitar: Pan";
        }
        // Read directly after the gesture, with no messages delivered in between: the hint must be
        // right at once. Plug-in knobs go by the plug-in's name, the pan by its track's.
        EXPECT_EQ (learn->getLearnHint(), "Now move the hardware knob or pad for " + expected);
    }
}

TEST_F (MidiLearnTest, SwitchingLearnModeOffForgetsTheControlThatWaited)
{
    auto& track = addTrack ("Vocals");
    auto* volume = track.getVolumePlugin()->getAutomatableParameterByID ("volume");
    ASSERT_NE (volume, nullptr);
    learn->setLearnActive (true);
    volume->parameterChangeGestureBegin();
    volume->parameterChangeGestureEnd();
    ASSERT_EQ (learn->getLearnHint(), "Now move the hardware knob or pad for Vocals: Volume");

    // Off and on again must drop the volume touched before; otherwise the controller message below
    // would bind it.
    learn->setLearnActive (false);
    learn->setLearnActive (true);
    EXPECT_EQ (learn->getLearnHint(), "Touch a control in the DAW (plugin or mixer)");
    auto& mappings = edit().getParameterControlMappings();
    // Channel 1, CC 7, value 100, handed to the mappings directly in place of a hardware knob.
    mappings.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_EQ (mappings.getNumMappings(), 0) << "a knob turned after re-arming binds nothing";
    EXPECT_TRUE (learn->getMappings().empty());

    // a control touched in the new pass is the one bound
    volume->parameterChangeGestureBegin();
    volume->parameterChangeGestureEnd();
    mappings.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    // Ends the test if nothing was bound, before row 0 is asked for. The same message bound
    // nothing above, so the new touch is what makes the difference.
    ASSERT_EQ (mappings.getNumMappings(), 1);
    EXPECT_EQ (mappings.getParameterForRow (0), volume);
}
