/*
 * Paints an alert box under the application's look, once with a warning and once with an info
 * icon, and measures how much of three regions differs from the background. Two of them must be
 * empty, while the icon's own region must be clearly filled.
 */
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

#include "nq/ui/look/NqLookAndFeel.h"

#include <gtest/gtest.h>

using nq::test::shareDiffering;

TEST (AlertBoxLook, TheIconLiesInsideTheBoxLeftOfTheText)
{
    nq::ui::NqLookAndFeel look;
    for (const auto type : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon })
    {
        juce::AlertWindow box (
            "Error", "Could not read the project file: /home/user/notes.txt (it is not a Tolvane project)", type);
        box.setLookAndFeel (&look);
        box.addButton ("OK", 1);
        const auto image = nq::test::paintComponent (box);
        // Looked up through the box while the look is still attached, so that it is the background
        // actually painted.
        const auto background = box.findColour (juce::AlertWindow::backgroundColourId);

        // Along the box's top edge there is only background: the icon does not run into the edge.
        EXPECT_EQ (shareDiffering (image, { 3, 3, 74, 8 }, background), 0.0) << "nothing runs past the box's top edge";
        // The region holds 52 x 52 = 2704 pixels, so at least 541 of them must differ.
        EXPECT_GT (shareDiffering (image, { 14, 22, 52, 52 }, background), 0.2) << "the icon is there";
        EXPECT_EQ (shareDiffering (image, { 70, 4, 10, 16 }, background), 0.0) << "and ends before the text column";
        nq::test::saveSnapshot (image,
                                type == juce::MessageBoxIconType::WarningIcon ? "alert-box-warning" : "alert-box-info");
        box.setLookAndFeel (nullptr);
    }
}
