#include "nq/ampsim/ui3d/DevicePanel.h"

namespace nq::ampsim::ui3d
{
DevicePanel::DevicePanel (juce::AudioProcessorValueTreeState&, const plugins::ui::AssetLibrary&, const AmpModel* model,
                          plugins::ui::FaceDescription)
    : built (model != nullptr)
{
    triggerAsyncUpdate();
}

DevicePanel::~DevicePanel()
{
    cancelPendingUpdate();
}

int DevicePanel::heightForWidth (int width, bool deviceLevel) const
{
    return juce::jlimit (280, deviceLevel ? 480 : 400, juce::roundToInt (0.36 * width));
}

void DevicePanel::handleAsyncUpdate()
{
    if (onViewStateChanged)
        onViewStateChanged();
}
} // namespace nq::ampsim::ui3d
