#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/kit/NoteZones.h"

#include "nq/plugins/ui/TextPainter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <optional>

namespace nq::drums
{
/** The flat drawing of the kit: pieces sized by their models, flashing when hit; a click selects a
    piece and plays the zone under the pointer. Reads the parameters, never changes one. */
class KitView
    : public juce::Component
    , public juce::SettableTooltipClient
    , public plugins::ui::TextPainter
    , private juce::Timer
{
public:
    /** The hit level of a piece; reading it consumes it. */
    using HitLevel = std::function<float (Piece)>;

    KitView (juce::AudioProcessorValueTreeState& state, HitLevel hitLevel);

    std::function<void (Piece)> onPieceSelected;
    std::function<void (int note, float velocity)> onAudition;

    void setSelected (Piece piece);
    Piece getSelected() const noexcept { return selected; }
    juce::Rectangle<float> getPieceBounds (Piece piece) const noexcept { return pieceBounds[index (piece)]; }
    float getFlash (Piece piece) const noexcept { return flash[index (piece)]; }

    /** The raw value of the piece's parameter, 0 when there is none. */
    float value (Piece piece, const char* name) const;
    void layoutPieces();
    std::optional<Piece> pieceAt (juce::Point<float> point) const;
    std::optional<Zone> zoneAt (Piece piece, juce::Point<float> point, juce::ModifierKeys modifiers) const;

    /** The names of the selected piece and of the one under the pointer, each above its piece. */
    std::vector<plugins::ui::DrawnText> getDrawnTexts() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One 30 Hz step: flashes decay and take new hits, the layout follows the models. */
    void timerCallback() override;

private:
    static std::size_t index (Piece piece) noexcept { return static_cast<std::size_t> (piece); }
    void drawStand (juce::Graphics&, juce::Rectangle<float> area) const;
    void drawHighlight (juce::Graphics&, Piece piece) const;
    /** The piece's name centred above it, as wide as the name needs, inside the view. */
    plugins::ui::DrawnText nameTag (Piece piece) const;

    juce::AudioProcessorValueTreeState& state;
    HitLevel hitLevel;
    std::array<juce::Rectangle<float>, pieceCount> pieceBounds {};
    std::array<float, pieceCount> flash {};
    Piece selected = Piece::snare;
    std::optional<Piece> hovered;
    int hoveredNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitView)
};
} // namespace nq::drums
