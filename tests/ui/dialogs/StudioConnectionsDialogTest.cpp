/*
 * Checks the dialog that gives studio ports their own names: its pixel layout, and how it applies
 * aliases through TrackService. One fixture supplies real ports from a JACK server, while the
 * other has no device, so the port list is empty and a note is shown instead. The service exists
 * before any dialog is built on it, and the tests read it again afterwards to see what the dialog
 * wrote. Return and loss of focus are simulated by helpers that also deliver the posted messages,
 * so results can be checked on the very next line.
 */
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/dialogs/StudioConnectionsDialog.h"

#include "DialogAlerts.h"
#include "JackServicesTest.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::ui::StudioConnectionsDialog;
using R = juce::Rectangle<int>;

// Reads the labels row by row from the top, so comparing the result with an expected list checks
// the order as well as the names.
juce::StringArray portNames (StudioConnectionsDialog& dialog, bool inputs)
{
    juce::StringArray names;
    const int count = inputs ? dialog.getNumInputRows() : dialog.getNumOutputRows();
    for (int i = 0; i < count; ++i)
        names.add ((inputs ? dialog.getInputRow (i) : dialog.getOutputRow (i)).nameLabel.getText());
    return names;
}

// the editor posts what it reports to its listeners: the posts are delivered before returning
void pressReturn (juce::TextEditor& editor)
{
    // The key goes straight to the editor's handler, so the test needs neither a window nor
    // keyboard focus.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    nq::test::deliverPendingMessages();
}

void loseFocus (juce::TextEditor& editor)
{
    editor.focusLost (juce::Component::focusChangedByMouseClick);
    nq::test::deliverPendingMessages();
}

/** The dialog over the ports of a private JACK server's dummy device. */
class StudioConnectionsJackTest : public nq::test::JackServicesTest
{
protected:
    void SetUp() override
    {
        nq::test::JackServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
    }
    void TearDown() override
    {
        // Alerts go first, so a box raised by one test cannot be counted by the next. The service
        // was built on the base fixture's project service and is therefore released before the
        // base tears down.
        nq::test::dismissAlerts ("Studio Connections");
        tracks.reset();
        nq::test::JackServicesTest::TearDown();
    }

    std::unique_ptr<nq::services::TrackService> tracks;
};

TEST_F (StudioConnectionsJackTest, ListsTheDevicesPortsInTwoGroupsUnderTheirHeaders)
{
    juce::StringArray inputs, outputs;
    // The expected names come from the service in its own order, so the test does not depend on
    // what the dummy device calls its ports.
    for (const auto& port : tracks->getStudioPorts())
        (port.isInput ? inputs : outputs).add (port.name);
    ASSERT_FALSE (inputs.isEmpty());
    ASSERT_FALSE (outputs.isEmpty());

    StudioConnectionsDialog dialog (*tracks);
    EXPECT_EQ (dialog.getWidth(), 460);
    EXPECT_EQ (dialog.getHeight(), 480);
    EXPECT_EQ (portNames (dialog, true), inputs);
    EXPECT_EQ (portNames (dialog, false), outputs);
    EXPECT_FALSE (dialog.getNoteLabel().isVisible());
    EXPECT_EQ (dialog.getInputRow (0).aliasEditor.getTextToShowWhenEmpty(), "own name, e.g. Guitar DI");

    const int width = dialog.getViewport().getMaximumVisibleWidth();
    // The input group is a 26 px header plus 28 px per port; with two inputs it ends at 82. Each
    // 24 px field starts 2 px into its slot, which puts row 0 at y 28 and row 1 at y 56. After an
    // 8 px gap and the second header, the first output field is at afterInputs + 8 + 26 + 2.
    const int afterInputs = 26 + 28 * inputs.size();
    EXPECT_EQ (dialog.getViewport().getBounds(), R (12, 12, 436, 456));
    EXPECT_EQ (dialog.getInputsHeader().getBounds(), R (0, 0, width, 26));
    EXPECT_EQ (dialog.getInputRow (0).nameLabel.getBounds(), R (0, 28, 140, 24));
    EXPECT_EQ (dialog.getInputRow (0).aliasEditor.getBounds(), R (148, 28, width - 148, 24));
    EXPECT_EQ (dialog.getInputRow (1).nameLabel.getBounds(), R (0, 56, 140, 24));
    EXPECT_EQ (dialog.getOutputsHeader().getBounds(), R (0, afterInputs + 8, width, 26));
    EXPECT_EQ (dialog.getOutputRow (0).aliasEditor.getBounds(), R (148, afterInputs + 36, width - 148, 24));
    EXPECT_EQ (dialog.getContent().getHeight(), afterInputs + 34 + 28 * outputs.size() + 8);

    // The false argument suppresses the change notification: this text is only there to be drawn
    // in the snapshot.
    dialog.getInputRow (0).aliasEditor.setText ("Guitar DI", false);
    auto image = nq::test::makeBackdrop (460, 480, juce::Colours::black);
    juce::Graphics g (image);
    dialog.paintEntireComponent (g, false);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "studio-connections"));
    // Areas are converted to dialog coordinates first, because the headers and rows sit inside the
    // scrolled content and the image covers the whole dialog.
    for (const juce::Component* drawn : { static_cast<juce::Component*> (&dialog.getInputsHeader()),
                                          static_cast<juce::Component*> (&dialog.getInputRow (0).nameLabel),
                                          static_cast<juce::Component*> (&dialog.getInputRow (0).aliasEditor),
                                          static_cast<juce::Component*> (&dialog.getOutputsHeader()) })
        EXPECT_GT (nq::test::inkShare (image, dialog.getLocalArea (drawn, drawn->getLocalBounds())), 0.02)
            << drawn->getName() << ": the headers, a port's name and its alias are drawn";
}

TEST_F (StudioConnectionsJackTest, AnAliasAppliesOnReturnAndOnLeavingAndAnEmptyOneClearsIt)
{
    StudioConnectionsDialog dialog (*tracks);
    auto& row = dialog.getInputRow (0);
    // Reads the first entry of the whole port list, so it matches input row 0 only while an input
    // port leads that list.
    const auto aliasOfFirstInput = [this] { return tracks->getStudioPorts()[0].alias; };

    row.aliasEditor.setText ("Guitar DI", false);
    pressReturn (row.aliasEditor);
    EXPECT_EQ (aliasOfFirstInput(), "Guitar DI");

    // A second dialog on the same service shows that the alias was stored there and does not just
    // remain in the first dialog's field.
    StudioConnectionsDialog reopened (*tracks);
    EXPECT_EQ (reopened.getInputRow (0).aliasEditor.getText(), "Guitar DI");

    row.aliasEditor.setText ("", false);
    loseFocus (row.aliasEditor);
    EXPECT_EQ (aliasOfFirstInput(), "") << "an empty name gives the driver's name back";
    EXPECT_TRUE (nq::test::alertsTitled ("Studio Connections").isEmpty());
}

TEST_F (StudioConnectionsJackTest, ARefusedAliasShowsItsMessageOnReturnAndAgainOnLeaving)
{
    StudioConnectionsDialog dialog (*tracks);
    // The project closes after the dialog is built, so the rows still exist while the service has
    // no project left to store an alias in.
    closeProject();
    auto& editor = dialog.getOutputRow (0).aliasEditor;
    editor.setText ("Monitors", false);
    pressReturn (editor);
    loseFocus (editor);
    const auto boxes = nq::test::alertsTitled ("Studio Connections");
    ASSERT_EQ (boxes.size(), 2) << "one call on Return, one on leaving the field";
    EXPECT_EQ (nq::test::alertText (*boxes[0]), "No project is open.");
    EXPECT_EQ (editor.getText(), "Monitors") << "the text stays";
}

/** The engine with no audio device running. */
class StudioConnectionsTest : public nq::test::ServicesTest
{
};

TEST_F (StudioConnectionsTest, WithoutPortsTheNoteLiesOverTheHeaders)
{
    nq::services::TrackService tracks (*projectService);
    // The open project has to come first, since closing it is not undone within the test. Both
    // passes must give the same layout.
    for (bool open : { true, false })
    {
        SCOPED_TRACE (open ? "no device" : "no project");
        if (!open)
            closeProject();
        ASSERT_TRUE (tracks.getStudioPorts().isEmpty());
        StudioConnectionsDialog dialog (tracks);
        EXPECT_TRUE (dialog.getNoteLabel().isVisible());
        EXPECT_EQ (dialog.getNoteLabel().getBounds(), R (12, 12, 436, 456));
        EXPECT_TRUE (dialog.getInputsHeader().isVisible());
        // With no rows the input group is just its 26 px header, so the second header starts at 26
        // + 8 = 34 and the content ends at 34 + 26 + 8 = 68.
        EXPECT_EQ (dialog.getOutputsHeader().getBounds(), R (0, 34, dialog.getViewport().getMaximumVisibleWidth(), 26));
        EXPECT_EQ (dialog.getContent().getHeight(), 68);

        // The 12 px margins on both sides add up to more than this width: 10 - 24 would be -14,
        // and the header must not end up with a negative width.
        dialog.setSize (10, 10);
        EXPECT_GE (dialog.getOutputsHeader().getWidth(), 0);
    }
}
} // namespace

namespace
{
TEST_F (StudioConnectionsJackTest, ShowOpensAResizableWindowTitledStudioConnections)
{
    StudioConnectionsDialog::show (*tracks);
    juce::DialogWindow* window = nullptr;
    // The show call returns nothing, so the window is looked up by its title among JUCE's open
    // top-level windows.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            w != nullptr && w->getName() == "Studio Connections")
            window = w;
    ASSERT_NE (window, nullptr);
    EXPECT_NE (dynamic_cast<StudioConnectionsDialog*> (window->getContentComponent()), nullptr);
    EXPECT_TRUE (window->isResizable());
    const auto shot = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_TRUE (nq::test::saveSnapshot (shot, "studio-connections-window"));
    auto& header = static_cast<StudioConnectionsDialog*> (window->getContentComponent())->getInputsHeader();
    EXPECT_GT (nq::test::inkShare (shot, window->getLocalArea (&header, header.getLocalBounds())), 0.02)
        << "the dialog is drawn inside the window";
    // The test disposes of the window itself, then delivers what is still queued while the
    // fixture's services are alive.
    delete window;
    nq::test::deliverPendingMessages();
}
} // namespace
