#pragma once

#include "nq/products/ui/AssetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace nq::ampsim
{
class RigChain;
}

namespace nq::ampsim::ui3d
{
/** The rig's 3D room. This build has no room scene yet: the panel shows a title and reports, as
    soon as the message loop runs, that its 3D view failed, so the editor falls back to the 2D
    signal path. */
class RoomPanel : public juce::Component
    , private juce::AsyncUpdater
{
public:
    std::function<void()> onViewStateChanged;
    std::function<void (const juce::String&)> onSelectModule;
    std::function<void()> onShowRecorder;
    std::function<int()> getRecorderState;
    std::function<void (int)> onRecorderKey;
    std::function<void (bool)> onAmpBlown;
    std::function<void (const juce::String&)> onLookInside;

    RoomPanel (RigChain& chain, juce::AudioProcessorValueTreeState& parameters, const plugins::ui::AssetLibrary& assets);
    ~RoomPanel() override;

    void selectionChanged() {}
    void graphChanged() {}

    bool isReady() const noexcept { return false; }
    bool hasFailed() const noexcept { return true; }

    void paint (juce::Graphics&) override;

private:
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomPanel)
};
} // namespace nq::ampsim::ui3d
