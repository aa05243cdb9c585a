#pragma once

#include "nq/products/ui/AssetLibrary.h"
#include "nq/products/ui/FaceDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace nq::ampsim
{
struct AmpModel;
}

namespace nq::ampsim::ui3d
{
/** The 3D view of one device in the editor's detail area. This build has no device scene yet: the
    panel reports, as soon as the message loop runs, that its 3D view failed, so the editor keeps
    the 2D face. */
class DevicePanel : public juce::Component
    , private juce::AsyncUpdater
{
public:
    std::function<void()> onViewStateChanged;

    DevicePanel (juce::AudioProcessorValueTreeState& parameters, const plugins::ui::AssetLibrary& assets, const AmpModel* model, plugins::ui::FaceDescription face);
    ~DevicePanel() override;

    /** Whether a 3D model of the device could be built. */
    bool built = true;

    /** The detail area's height for the panel at a width (taller at the device level). */
    int heightForWidth (int width, bool deviceLevel) const;

    bool isReady() const noexcept { return false; }
    bool hasFailed() const noexcept { return true; }

private:
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevicePanel)
};
} // namespace nq::ampsim::ui3d
