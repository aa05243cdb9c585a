#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui3d/WaveScene.h"

// The scene's side of the output stage: where it stands and which mode and load it follows.
namespace nq::wave::ui3d
{
int WaveScene::powerMode() const
{
    const auto* parameter = processor.getParameterState().getParameter ("power.mode");
    if (parameter == nullptr)
        return 0;
    return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
}

void WaveScene::addPowerStage()
{
    // Lined up with the power amp's panel, in the middle of the strip behind the plate.
    const auto panel = layout.panelIndex ("power");
    auto px = 0.0f;
    if (panel >= 0)
    {
        const auto centre = layout.panels[static_cast<size_t> (panel)].bounds.toFloat().getCentre();
        px = pointOnPlate (centre.x, centre.y, 0.0016f).x;
    }
    powerStage.build (scene, px, 0.025f - plate.getBodyDepth() / 2.0f);
}

void WaveScene::updatePowerStage() { powerStage.show (scene, powerMode()); }

void WaveScene::updateGlow()
{
    if (powerStage.glow (scene, processor.getOutputStageLoad()))
        changed (false);
}
} // namespace nq::wave::ui3d
