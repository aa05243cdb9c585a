#pragma once

#include "nq/services/timeline/SignatureService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::ui
{
/** The layer behind the notes: pitch rows shaded for black keys and dimmed outside the key's scale,
    a line under every C, the grid lines and the clip end. It never takes the mouse, so every event
    reaches the grid above it. Message thread. */
class NoteGridBackground : public juce::Component
{
public:
    struct Layout
    {
        int rowHeight = 12;
        int rowCount = 128;
        double gridBeats = 0.25;
        double pixelsPerBeat = 64.0;
        double beatsPerBar = 4.0;
        double lengthBeats = 0.0; // 0: no clip
    };

    /** How a pitch row is filled. */
    enum class RowShade
    {
        none, // white key in the scale: the background shows
        blackKey, // black key in the scale
        outOfScale
    };

    /** How a vertical grid line is drawn. */
    enum class LineKind
    {
        subBeat,
        beat,
        bar
    };

    struct GridLine
    {
        int x = 0;
        double beat = 0.0;
        LineKind kind = LineKind::subBeat;
        bool operator== (const GridLine&) const = default;
    };

    NoteGridBackground();

    void setLayout (Layout);
    void setKey (services::KeyPointInfo);
    const Layout& getLayout() const noexcept { return layout; }

    static bool isBlackKey (int pitch);
    static RowShade rowShade (int pitch, const services::KeyPointInfo&);
    /** Every how many grid lines one is drawn, so that drawn lines are at least 4 px apart. */
    static int lineStep (const Layout&);
    /** The lines drawn from x = left up to, not including, x = right, left to right; none past the clip end. */
    static std::vector<GridLine> gridLines (const Layout&, int left, int right);

    void paint (juce::Graphics&) override;

private:
    void paintRows (juce::Graphics&, juce::Rectangle<int> region) const;
    void paintGridLines (juce::Graphics&, juce::Rectangle<int> region) const;

    Layout layout;
    services::KeyPointInfo key;
};
} // namespace nq::ui
