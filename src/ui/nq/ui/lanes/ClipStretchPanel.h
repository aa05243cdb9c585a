#pragma once

#include "nq/core/Error.h"
#include "nq/services/tracks/TrackInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ClipService;
class TrackService;
} // namespace nq::services

namespace nq::ui
{
/** The "Tempo and Pitch..." call-out of one audio clip: original tempo or following the project
    tempo (with the material's tempo typed in or detected), and the pitch change in semitones.
    Every change goes straight to the clip service; the panel then reads the clip back and does
    not listen to the services otherwise. Message thread. */
class ClipStretchPanel : public juce::Component
{
public:
    /** Receives the message of every failed operation; may be empty. */
    std::function<void (const juce::String&)> onError;

    ClipStretchPanel (services::ClipService&, services::TrackService&, te::AudioTrack&, const juce::String& clipId);

    /** The clip as the track holds it now; an empty clip (no id, speed 1) once it is gone. */
    services::ClipInfo currentClip() const;
    /** Shows the clip's state without firing the controls' handlers. */
    void refresh();
    /** Sends the switch state and the typed tempo to the clip service. */
    void applyFollow();
    /** Estimates the material's tempo and puts it into the tempo field. */
    void detect();
    void report (const core::Error&);

    void resized() override;

private:
    /** Tells its owner when a mouse gesture on it ends, so a drag applies once, at its release. */
    class PitchSlider : public juce::Slider
    {
    public:
        std::function<void()> onRelease;
        void mouseUp (const juce::MouseEvent&) override;
    };

    void applyPitch();

    services::ClipService& clipService;
    services::TrackService& trackService;
    te::AudioTrack& track;
    juce::String clipId;

    juce::ToggleButton followSwitch;
    juce::Label tempoCaption;
    juce::Label tempoField;
    juce::TextButton detectButton;
    juce::Label pitchCaption;
    PitchSlider pitchSlider;
    juce::Label statusLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipStretchPanel)
};
} // namespace nq::ui
