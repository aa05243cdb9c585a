#pragma once

#include "nq/products/ui/AssetLibrary.h"
#include "nq/products/ui/FaceDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace nq::ampsim
{
class CabModule;
}

namespace nq::ampsim::ui3d
{
/** The 3D view of one studio in the editor's detail area. This build has no studio scene yet: the
    panel reports, as soon as the message loop runs, that its 3D view failed, so the editor keeps
    the 2D face. */
class StudioPanel : public juce::Component
    , private juce::AsyncUpdater
{
public:
    std::function<void()> onViewStateChanged;

    StudioPanel (juce::AudioProcessorValueTreeState& parameters, const plugins::ui::AssetLibrary& assets, CabModule& cab);
    ~StudioPanel() override;

    bool isReady() const noexcept { return false; }
    bool hasFailed() const noexcept { return true; }

private:
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioPanel)
};
} // namespace nq::ampsim::ui3d
