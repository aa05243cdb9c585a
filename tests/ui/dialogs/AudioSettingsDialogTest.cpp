/*
 * Opens the audio settings dialog under a pretend laptop work area and checks that the framed
 * window fits inside it and that each checked part can be scrolled wholly into view. The work area
 * has to be replaced before the dialog is shown, because its position and size are compared with
 * that area. The helpers then find the window on the desktop and the settings component and
 * viewport inside it by type.
 */
#include "WindowFixture.h"

#include "nq/test/Snapshots.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/dialogs/AudioSettingsComponent.h"
#include "nq/ui/window/WindowSettings.h"
#include "nq/ui/window/WorkArea.h"

#include <gtest/gtest.h>

namespace
{
class AudioSettingsDialogTest : public nq::test::WindowTest
{
protected:
    static juce::DialogWindow* findDialog()
    {
        auto& desktop = juce::Desktop::getInstance();
        // The name is compared in its translated form, so the search works in whichever language
        // is active.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i));
                dialog != nullptr && dialog->getName() == TRANS ("Audio settings"))
                return dialog;
        return nullptr;
    }

    template <typename Type>
    static Type* findInside (juce::Component& parent)
    {
        // Depth first, with the parent itself tested before its children; the first match wins and
        // null means no match.
        if (auto* found = dynamic_cast<Type*> (&parent))
            return found;
        for (auto* child : parent.getChildren())
            if (auto* found = findInside<Type> (*child))
                return found;
        return nullptr;
    }

    /** Whether the part is wholly in the scrolling view's visible area, inside the dialog. */
    static bool wholeInView (juce::Component& part, juce::Viewport& view, juce::Component& dialog)
    {
        return part.isShowing() && dialog.getScreenBounds().contains (view.getScreenBounds()) &&
               view.getScreenBounds().contains (part.getScreenBounds());
    }
};

TEST_F (AudioSettingsDialogTest, OnALaptopTheDialogFitsItsWorkAreaAndScrollsToEveryPart)
{
    const juce::Rectangle<int> laptop (0, 27, 1366, 741); // 1366 x 768 below a panel
    nq::ui::ScopedWorkArea smaller ([laptop] (juce::Rectangle<int>) { return laptop; });
    auto services = all().ui();
    nq::ui::showAudioSettings (services);
    nq::test::deliverPendingMessages();
    std::unique_ptr<juce::DialogWindow> dialog (findDialog());
    ASSERT_NE (dialog, nullptr);

    // no window manager frames it here: the frame goes where the window asked to be
    const auto frame = nq::ui::frameOf (*dialog);
    const auto asked = dialog->getScreenBounds();
    // The bounds leave out the frame, so its borders are added to the size while the position
    // stays as asked.
    const auto outer =
        asked.withSize (asked.getWidth() + frame.getLeftAndRight(), asked.getHeight() + frame.getTopAndBottom());
    EXPECT_TRUE (laptop.contains (outer)) << outer.toString();

    auto* settings = findInside<nq::ui::AudioSettingsComponent> (*dialog);
    ASSERT_NE (settings, nullptr);
    auto* scroller = findInside<juce::Viewport> (*dialog);
    ASSERT_NE (scroller, nullptr);
    ASSERT_EQ (scroller->getViewedComponent(), settings);
    EXPECT_EQ (settings->getHeight(), 760) << "its parts keep their room";
    EXPECT_GE (scroller->getViewWidth(), settings->getWidth()) << "nothing cut off at the right";

    scroller->setViewPosition (0, 0);
    EXPECT_TRUE (wholeInView (settings->getDeviceSelector(), *scroller, *dialog)) << "the device choice at the top";
    // The viewport limits the position to the last one that still fills the view: with 600 pixels
    // visible, asking for 760 ends at 760 - 600 = 160.
    scroller->setViewPosition (0, settings->getHeight());
    for (auto* part : std::initializer_list<juce::Component*> {
             &settings->getTestToneButton(), &settings->getFrequencySlider(), &settings->getRescanButton() })
        EXPECT_TRUE (wholeInView (*part, *scroller, *dialog)) << part->getBounds().toString() << " scrolled into view";

    if (auto image = dialog->createComponentSnapshot (dialog->getLocalBounds()); image.isValid())
        nq::test::saveSnapshot (image, "audio-settings-on-a-laptop");
}
} // namespace
