/*
 * Lays out the studio's button row and keeps its lit state and quality text current. Layout hands
 * out a shrinking remaining width, so a narrow view squeezes buttons to zero instead of giving
 * negative sizes.
 */
#include "nq/drums/ui3d/StudioButtons.h"

#include <algorithm>

namespace nq::drums::ui3d
{
void StudioButtons::light (int preset, bool freeCamera, plugins::ui3d::Quality quality)
{
    // A free camera or an index outside the row leaves all of them unlit; suppressing
    // notifications keeps this from acting like a click.
    for (std::size_t i = 0; i < cameraButtons.size(); ++i)
        cameraButtons[i].setToggleState (!freeCamera && static_cast<int> (i) == preset, juce::dontSendNotification);
    const char* text = quality == plugins::ui3d::Quality::low      ? "Graphics: Low"
                       : quality == plugins::ui3d::Quality::medium ? "Graphics: Medium"
                                                                   : "Graphics: High";
    qualityButton.setButtonText (juce::translate (text));
}

void StudioButtons::layout (int viewWidth, int viewHeight)
{
    const int h = std::min (22, std::max (0, viewHeight - 16));
    int w = std::max (0, viewWidth - 16);
    int x = 8;
    for (auto& button : cameraButtons)
    {
        const int width = std::min (w, 96);
        button.setBounds (x, 8, width, h);
        w -= width;
        x += width;
        const int gap = std::min (w, 4);
        w -= gap;
        x += gap;
    }
    // From the right: "2D" at the right end, the quality button just left of it.
    int right = x + w;
    // In a view 1000 wide, the camera buttons leave 384: "2D" starts at 952 and the quality button
    // at 824.
    const int twoD = std::min (w, 40);
    twoDButton.setBounds (right - twoD, 8, twoD, h);
    w -= twoD;
    right -= twoD;
    const int gap = std::min (w, 4);
    w -= gap;
    right -= gap;
    const int qualityWidth = std::min (w, 124);
    qualityButton.setBounds (right - qualityWidth, 8, qualityWidth, h);
}
} // namespace nq::drums::ui3d
