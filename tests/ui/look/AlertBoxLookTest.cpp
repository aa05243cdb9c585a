#include "MouseGestures.h"
#include "UiSnapshots.h"

#include "nq/ui/look/NqLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
/** The share of pixels in the area that differ from the colour. */
double shareDiffering (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += image.getPixelAt (x, y).getPixelARGB().getNativeARGB() != colour.getPixelARGB().getNativeARGB() ? 1 : 0;
    return (double)differing / (double)(area.getWidth() * area.getHeight());
}
} // namespace

TEST (AlertBoxLook, TheIconLiesInsideTheBoxLeftOfTheText)
{
    nq::ui::NqLookAndFeel look;
    for (const auto type : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon })
    {
        juce::AlertWindow box ("Error", "Could not read the project file: /home/user/notes.txt (it is not a Tolvane project)", type);
        box.setLookAndFeel (&look);
        box.addButton ("OK", 1);
        const auto image = nq::test::paintComponent (box);
        const auto background = box.findColour (juce::AlertWindow::backgroundColourId);

        // Along the box's top edge there is only background: the icon does not run into the edge.
        EXPECT_EQ (shareDiffering (image, { 3, 3, 74, 8 }, background), 0.0) << "nothing runs past the box's top edge";
        EXPECT_GT (shareDiffering (image, { 14, 22, 52, 52 }, background), 0.2) << "the icon is there";
        EXPECT_EQ (shareDiffering (image, { 70, 4, 10, 16 }, background), 0.0) << "and ends before the text column";
        nq::test::saveSnapshot (image, type == juce::MessageBoxIconType::WarningIcon ? "alert-box-warning" : "alert-box-info");
        box.setLookAndFeel (nullptr);
    }
}
