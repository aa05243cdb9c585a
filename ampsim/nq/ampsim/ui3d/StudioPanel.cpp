#include "nq/ampsim/ui3d/StudioPanel.h"

namespace nq::ampsim::ui3d
{
StudioPanel::StudioPanel (juce::AudioProcessorValueTreeState&, const plugins::ui::AssetLibrary&, CabModule&)
{
    triggerAsyncUpdate();
}

StudioPanel::~StudioPanel()
{
    cancelPendingUpdate();
}

void StudioPanel::handleAsyncUpdate()
{
    if (onViewStateChanged)
        onViewStateChanged();
}
} // namespace nq::ampsim::ui3d
