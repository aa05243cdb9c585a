#pragma once

#include "nq/drums/kit/KitPieces.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace nq::drums::ui3d
{
class Kit3DView;

/** What the pointer is over and what the current press is doing: the hovered piece, zone note and
    microphone, the microphone pressed and the parameter its vertical drag moves, and whether the
    press has become a drag. The studio view's pointer handlers keep it. */
class StudioPointer
{
public:
    int getHoverMic() const noexcept { return hoverMic; }
    std::optional<Piece> getHoverPiece() const noexcept { return hoverValid ? std::optional<Piece> (hoverPiece) : std::nullopt; }
    int getHoverNote() const noexcept { return hoverNote; }

private:
    friend class Kit3DView;

    Piece hoverPiece = Piece::snare;
    bool hoverValid = false;
    int hoverNote = -1;
    int hoverMic = -1;
    int pressMic = -1;
    juce::AudioProcessorParameter* dragParameter = nullptr;
    float dragStartValue = 0.0f;
    bool dragging = false;
    juce::Point<float> pressPosition;
};
} // namespace nq::drums::ui3d
