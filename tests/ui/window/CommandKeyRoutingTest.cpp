/*
 * Sends key presses through a real window's peer and checks who acts on them: the focused control
 * or the application's commands. SetUp builds a track with an empty clip and shows it in the key
 * editor; press then gives a component the focus and hands the key to its peer. The tests tell the
 * two outcomes apart by state that one of them would change, such as the play position, the caret
 * or the project's modified flag.
 */
#include "KeyEditorProbe.h"
#include "WindowFixture.h"

#include "nq/services/midi/MidiClipService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/editors/KeyEditor.h"
#include "nq/ui/window/LowerZone.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/plugins/PluginWindow.h"

namespace
{
/** Keys pressed as the window system delivers them: to the peer of the window with the focus. */
class CommandKeyRoutingTest : public nq::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the window is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        context->registerInternalPlugins();
        auto& track = addTrack ("Keys");
        auto clip = all().midiClips.createEmptyClip (track, 0.0, 2.0);
        ASSERT_TRUE (clip);
        window->setBounds (0, 0, 1600, 1000);
        // A component must be showing to take the keyboard focus, so the lower zone opens the key
        // editor before any test presses a key in it.
        content().getLowerZone().showKeyEditor();
        content().getKeyEditor().setClip (*clip);
        nq::test::deliverPendingMessages();
    }

    // Returns whether something consumed the key. The peer offers it to the focused component
    // first and then to that component's parents, which is how a command can answer a key its
    // control leaves alone.
    static bool press (juce::Component& focused, const juce::KeyPress& key)
    {
        // The tests beside this one share the display, and a window of theirs may take the focus
        // between the grab and its report: the grab is made again until it holds.
        for (int attempt = 0; attempt < 20 && !focused.hasKeyboardFocus (false); ++attempt)
        {
            focused.grabKeyboardFocus();
            nq::test::deliverPendingMessages(); // the desktop tells of focus changes asynchronously
        }
        // This check doesn't end the function: after 20 failed attempts the key is still sent, and
        // the failure is on record beside whatever follows from it.
        EXPECT_TRUE (focused.hasKeyboardFocus (false));
        auto* peer = focused.getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    // Searches depth first and takes a child before looking inside it; gives null when nothing
    // below the parent is showing and wants the focus.
    static juce::Component* firstFocusable (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->isShowing() && child->getWantsKeyboardFocus())
                return child;
            if (auto* inside = firstFocusable (*child))
                return inside;
        }
        return nullptr;
    }

    // Inserts the compressor on the first audio track of that name and returns the new plugin's
    // id. The text is empty when the effect or the track isn't found or each insertion fails, so
    // callers check it.
    juce::String compressorOn (const juce::String& trackName)
    {
        for (const auto& type : all().plugins.getAvailableEffects())
            if (type.name == "NQ Compressor")
                for (auto* track : all().tracks.getAudioTracks())
                    if (track->getName() == trackName)
                        if (auto id = all().plugins.insertPlugin (*track, type.identifier))
                            return *id;
        return {};
    }
};

TEST_F (CommandKeyRoutingTest, HomeInTheKeyEditorGoesToTheStartAndLeavesThePianoRollWhereItWas)
{
    auto& keyEditor = content().getKeyEditor();
    auto& viewport = nq::ui::KeyEditorProbe (keyEditor).getViewport();
    const auto scrolled = viewport.getViewPosition();
    // Starts away from zero, so that arriving at 0.0 proves the key did something.
    all().transport.setPositionSeconds (5.0);

    EXPECT_TRUE (press (nq::ui::KeyEditorProbe (keyEditor).getGrid(), juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_DOUBLE_EQ (all().transport.getPositionSeconds(), 0.0);
    EXPECT_EQ (viewport.getViewPosition(), scrolled);
}

TEST_F (CommandKeyRoutingTest, CtrlSSavesFromAPluginWindow)
{
    const auto compressor = compressorOn ("Keys");
    ASSERT_TRUE (compressor.isNotEmpty());
    content().getMixConsole().openInsertEditor (compressor);
    auto* pluginWindow = content().getMixConsole().findPluginWindow (compressor);
    ASSERT_NE (pluginWindow, nullptr);
    nq::test::deliverPendingMessages();
    // The setup and the insertion have changed the project. Without this check the last one would
    // also hold if no save had run.
    ASSERT_TRUE (projectService->isModified());

    auto* control = firstFocusable (*pluginWindow->getEditor());
    ASSERT_NE (control, nullptr) << "a control that takes the focus, as a clicked knob does";
    EXPECT_TRUE (press (*control, juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
    nq::test::deliverPendingMessages();
    EXPECT_FALSE (projectService->isModified()) << "saved";
}

TEST_F (CommandKeyRoutingTest, ATextFieldKeepsTheKeysItTypesWith)
{
    juce::TextEditor field;
    content().getKeyEditor().addAndMakeVisible (field);
    field.setBounds (0, 0, 200, 24);
    field.setText ("Verse");
    // Puts the caret at 5, behind Verse, so that Home has a way to go. The field sits inside the
    // key editor, where Home would otherwise send the play position to 0.
    field.moveCaretToEnd();
    all().transport.setPositionSeconds (5.0);

    EXPECT_TRUE (press (field, juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (field.getCaretPosition(), 0) << "the caret moved";
    EXPECT_DOUBLE_EQ (all().transport.getPositionSeconds(), 5.0) << "the play position did not";
    // The field is a local of this test, so the key editor gives it up before it is destroyed.
    content().getKeyEditor().removeChildComponent (&field);
}
} // namespace
