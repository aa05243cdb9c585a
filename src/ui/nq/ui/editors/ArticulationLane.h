#pragma once

#include "nq/engine/ExpressionMap.h"
#include "nq/services/midi/MidiClipTypes.h"
#include "nq/ui/editors/BeatMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace nq::ui
{
/** The strip under the velocity row with one row per articulation of the track's expression map
    and a bar under every note that carries it. A click in a row over a note asks the owner to set
    that articulation (on the whole selection when the note is selected), or to remove it when
    every target already has it. Changes nothing itself. Message thread. */
class ArticulationLane
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    static constexpr int rowHeight = 14;

    ArticulationLane();

    /** Set the id on those notes; an empty id removes their articulation. */
    std::function<void (const std::vector<int>& notes, const juce::String& articulationId)> onSetArticulation;

    void setMap (std::optional<engine::ExpressionMap>);
    void setClip (std::optional<services::MidiClipInfo>);
    void setSelectedNotes (std::vector<int>);
    void setPixelsPerBeat (double);
    void setScrollX (int);
    void setHeaderWidth (int);

    /** 0 without articulations, else a row each and 2 px. */
    int getPreferredHeight() const;
    /** Beats along the rows, right of the header and scrolled with the note grid. */
    BeatMapping getBeatMapping() const noexcept { return { pixelsPerBeat, headerWidth - scrollX }; }
    float xForBeats (double beats) const;
    /** The width a note's bar gets: its length less a pixel, at least 3 px. */
    static float barWidth (double lengthBeats, double pixelsPerBeat);
    const std::optional<engine::ExpressionMap>& getMap() const noexcept { return map; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    std::optional<engine::ExpressionMap> map;
    std::optional<services::MidiClipInfo> clip;
    std::vector<int> selectedNotes;
    double pixelsPerBeat = 40.0;
    int scrollX = 0;
    int headerWidth = 56;
};
} // namespace nq::ui
