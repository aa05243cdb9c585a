#pragma once

#include "nq/services/ServicesFwd.h"
#include "nq/services/tracks/TrackInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nq::te
{
class SmartThumbnail;
}

namespace nq::ui
{
/** One clip inside a track lane: a rounded block in the track colour with a darker name bar,
    its label, its notes or waveform, fades with their handles, its gain and a selection
    outline. It takes no mouse input: the lane places it, asks for its fade handles and feeds
    it preview values while the user drags. Message thread. */
class ClipView : public juce::Component
{
public:
    /** An audio clip asks the waveform service for its overview at once. */
    ClipView (services::WaveformService&, services::ClipInfo, juce::Colour trackColour);
    ~ClipView() override;

    /** The held data, previews included. */
    const services::ClipInfo& getClipInfo() const noexcept { return info; }
    /** Replaces the data; the overview is made again only when the kind or the source file changed. */
    void setClipInfo (services::ClipInfo);

    /** The x in the view of a time counted from the clip start; 0 for a clip without length. */
    int xForSeconds (double secondsFromStart) const;
    /** 8 x 8 at the top, centred on the fade's end; empty for MIDI clips. */
    juce::Rectangle<int> getFadeInHandle() const;
    juce::Rectangle<int> getFadeOutHandle() const;

    void setPreviewFades (double fadeInSeconds, double fadeOutSeconds);
    /** The lane moves the view itself. */
    void setPreviewPosition (double startSeconds, double lengthSeconds, double offsetSeconds);

    void setSelected (bool);
    bool isSelected() const noexcept { return selected; }

    /** Whether an overview is held (audio clips with an open project). */
    bool hasThumbnail() const noexcept { return thumbnail != nullptr; }

    /** The name bar's text: mute prefix, name or take, tempo or length, pitch. */
    juce::String labelText() const;

    void paint (juce::Graphics&) override;

private:
    void paintNotes (juce::Graphics&, juce::Rectangle<float> area) const;
    void paintAudio (juce::Graphics&, juce::Rectangle<int> area);

    services::WaveformService& waveforms;
    services::ClipInfo info;
    juce::Colour trackColour;
    std::unique_ptr<te::SmartThumbnail> thumbnail;
    bool selected = false;
};
} // namespace nq::ui
