#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim::ui3d
{
RoomPanel::RoomPanel (RigChain&, juce::AudioProcessorValueTreeState&, const plugins::ui::AssetLibrary&)
{
    triggerAsyncUpdate();
}

RoomPanel::~RoomPanel()
{
    cancelPendingUpdate();
}

void RoomPanel::paint (juce::Graphics& g)
{
    g.fillAll (plugins::ui::theme::backgroundInput);
    g.setColour (plugins::ui::theme::textSecondary);
    g.drawText (TRANS ("Room"), getLocalBounds(), juce::Justification::centred);
}

void RoomPanel::handleAsyncUpdate()
{
    if (onViewStateChanged)
        onViewStateChanged();
}
} // namespace nq::ampsim::ui3d
