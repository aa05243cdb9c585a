// The tempo and pitch call-out of a clip in a track lane.
#include "nq/ui/lanes/TrackLane.h"

#include "nq/ui/lanes/ClipStretchPanel.h"

namespace nq::ui
{
void TrackLane::showStretchEditor (const juce::String& clipId, juce::Rectangle<int> screenTarget)
{
    auto panel = std::make_unique<ClipStretchPanel> (clips, tracks, track, clipId);
    juce::Component::SafePointer<TrackLane> lane (this);
    // The panel's refusals are meant for the user ("Turn off "Follow tempo" first.").
    panel->onError = [lane] (const juce::String& message)
    {
        if (lane != nullptr && lane->onMessage)
            lane->onMessage (message);
    };
    stretchCallOut = &juce::CallOutBox::launchAsynchronously (std::move (panel), screenTarget, nullptr);
}
} // namespace nq::ui
