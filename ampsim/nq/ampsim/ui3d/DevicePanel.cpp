/*
 * Joins a device scene to the view that shows it and lays a row of camera buttons over the bottom
 * edge. The constructor builds the device first and then hands its scene, framing and limits to
 * the view. From then on device changes reach the view through onChange, and input on the controls
 * comes back through the interaction interface. The destructor cuts these links before the members
 * go.
 */
#include "nq/ampsim/ui3d/DevicePanel.h"

#include "nq/ampsim/amp/AmpModel.h"

#include <cmath>
#include "nq/ampsim/ui3d/ViewSettings.h"

namespace nq::ampsim::ui3d
{
DevicePanel::DevicePanel (juce::AudioProcessorValueTreeState& state, const plugins::ui::AssetLibrary& assets,
                          const AmpModel* model, const plugins::ui::FaceDescription& face)
    : device (state, assets)
{
    const char* texts[] = { "Whole device", "Front", "Angled", "Panel", "Rear" };
    const char* tips[] = { "Show the whole device (also: double-click the background)",
                           "Look straight at the control side of the device",
                           "Look at the device from the side and above", "Move close to the controls",
                           "Look at the rear of the device" };

    if (model != nullptr)
    {
        device.buildAmp (*model, face);
        built = true;
    }
    else
    {
        built = device.buildPedal (face);
    }

    view.setQuality (ViewSettings::getQuality());
    // The device registers its id range with the view before it becomes the view's interaction, so
    // that ids arriving with input can be turned back into control indices.
    device.usePickRanges (view.getPickRanges());
    view.setInteraction (&device);
    view.setScene (device.getScene(), true);
    view.setHomeFraming (device.getFraming (DeviceScene::View::whole), device.getCameraLimits(), true);

    device.onChange = [this] { view.setScene (device.getScene(), true); };
    view.onStatusChanged = [this]
    {
        if (onViewStateChanged)
            onViewStateChanged();
    };

    setOpaque (true);
    addAndMakeVisible (view);

    // Added after the view, so the buttons lie on top of it. The index doubles as a
    // DeviceScene::View value, so texts, tips and that enum must keep the same order.
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        button.setButtonText (juce::translate (texts[i]));
        button.setTooltip (juce::translate (tips[i]));
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.45f));
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.85f));
        // Buffered, so the buttons do not repaint with every frame of the view under them.
        button.setBufferedToImage (true);
        addAndMakeVisible (button);
        button.onClick = [this, which = static_cast<DeviceScene::View> (i)]
        { view.showFraming (device.getFraming (which), true); };
    }
}

DevicePanel::~DevicePanel()
{
    // The view must not reach the device while the two go.
    view.setInteraction (nullptr);
    view.onStatusChanged = nullptr;
    device.onChange = nullptr;
}

int DevicePanel::heightForWidth (int width, bool deviceLevel) const
{
    if (device.isFlat())
        return deviceLevel ? 400 : 340;
    // Width 1000 gives 360; width 1300 gives 468, which is cut to 400 unless deviceLevel raises
    // the limit to 480.
    const auto height = static_cast<int> (std::nearbyint (0.36f * static_cast<float> (width)));
    return juce::jlimit (280, deviceLevel ? 480 : 400, height);
}

// Fills the whole area, as setOpaque (true) in the constructor demands.
void DevicePanel::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void DevicePanel::resized()
{
    view.setBounds (getLocalBounds());
    const int w = getWidth(), h = getHeight();
    const int rowHeight = std::min (22, std::max (0, h - 16));
    const int top = h - 8 - rowHeight;
    int x = 8;
    // Width still free between the 8 pixel margins. Gaps and buttons are taken from it, so a
    // narrow panel shrinks the last buttons to nothing instead of overflowing; all five at full
    // size need 448.
    int left = std::max (0, w - 16);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (i > 0)
        {
            const int gap = std::min (4, left);
            x += gap;
            left -= gap;
        }
        const int width = std::min (i == 0 ? 96 : 84, left);
        buttons[i].setBounds (x, top, width, rowHeight);
        x += width;
        left -= width;
    }
}
} // namespace nq::ampsim::ui3d
