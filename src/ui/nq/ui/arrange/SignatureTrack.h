#pragma once

#include "nq/services/timeline/SignatureService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/ui/lanes/LaneSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** The strip above the track rows with the project's tempo curve, time-signature changes and key
    changes, one 18 px lane each; the left 220 px name the lanes, the rest follows the lanes' zoom
    and scroll. Clicks set, change and remove points through the signature service; what is shown
    comes only from the service's notification. Refusals are logged, never shown. Message thread. */
class SignatureTrack
    : public juce::Component
    , public juce::SettableTooltipClient
    , private services::SignatureService::Listener
{
public:
    /** The lanes from the top. */
    enum Lane : int
    {
        tempo = 0,
        timeSignature = 1,
        key = 2
    };

    SignatureTrack (services::SignatureService&, services::TimelineService&);
    ~SignatureTrack() override;

    void setSettings (const LaneSettings&);

    /** Reads the three maps again and fits the tempo lane's scale to them. */
    void refresh();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    /** The header column holding the lane names; the lanes start right of it. */
    static constexpr int headerWidth = 220;
    static constexpr int laneHeight = 18;

    void signatureChanged() override;

    static int laneAt (int y) noexcept;
    juce::Rectangle<int> laneArea (int lane) const;
    int xForSeconds (double seconds) const;
    double secondsForX (int x, bool snap) const;
    float yForBpm (double bpm) const;
    double bpmForY (int y) const;
    int findTempoPointAt (juce::Point<int>) const;
    int findMarkerAt (int lane, int x) const;

    void paintTempoLane (juce::Graphics&);
    void paintMarkerLane (juce::Graphics&, int lane);
    void showTimeSignatureMenu (juce::Point<int> screenPosition, int index, double seconds);
    void showKeyChooser (juce::Rectangle<int> screenArea, double seconds, int index);
    static void reportError (const core::Error&);
    /** "numerator/denominator", as the lane and its menu show it. */
    static juce::String signatureLabel (services::TimeSignature);

    services::SignatureService& signatures;
    services::TimelineService& timeline;
    LaneSettings settings;

    juce::Array<services::TempoPointInfo> tempoPoints;
    juce::Array<services::TimeSignaturePointInfo> timeSignatures;
    juce::Array<services::KeyPointInfo> keys;

    bool dragging = false;
    int dragIndex = -1;
    double dragBpm = 120.0;
    double dragSeconds = 0.0;
    bool moved = false;

    /** The lowest and highest BPM of the tempo lane's height. */
    juce::Range<double> bpmScale { 40.0, 200.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SignatureTrack)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignatureTrack)
};
} // namespace nq::ui
