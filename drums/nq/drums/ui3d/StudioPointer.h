#pragma once

#include "nq/drums/kit/KitPieces.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace nq::drums::ui3d
{
/** What the pointer is over and what the current press is doing: the hovered piece, zone note and
    microphone, the microphone pressed and the parameter its vertical drag moves (as one gesture),
    and whether the press has become a drag. */
class StudioPointer
{
public:
    // Hover.
    /** True when the microphone under the pointer changed; a microphone hides the piece hover. */
    bool hoverMicrophone (int mic) noexcept;
    /** True when the piece or note under the pointer changed. */
    bool hoverPiece (std::optional<Piece> piece, int note) noexcept;
    /** The pointer left: true when anything was hovered. */
    bool leave() noexcept;

    int getHoverMic() const noexcept { return hoverMic; }
    std::optional<Piece> getHoverPiece() const noexcept
    {
        return hoverValid ? std::optional<Piece> (hoverPieceValue) : std::nullopt;
    }
    int getHoverNote() const noexcept { return hoverNote; }

    // The press.
    /** A button went down there, on that microphone slot (-1 none). */
    void press (juce::Point<float> position, int mic) noexcept;
    juce::Point<float> getPressPosition() const noexcept { return pressPosition; }
    int getPressMic() const noexcept { return pressMic; }
    bool isDragging() const noexcept { return dragging; }
    void startDragging() noexcept { dragging = true; }
    /** Begins the gesture on the parameter the pressed microphone's drag moves. */
    void grab (juce::AudioProcessorParameter& parameter);
    /** Moves the grabbed parameter to its value at the press less `units`; nothing without one. */
    void moveGrabbed (float units);
    /** Ends the gesture on the grabbed parameter, if any. */
    void letGo();
    /** The button went up: the pressed microphone (-1 none); `wasDrag` tells whether it was a drag. */
    int release (bool& wasDrag) noexcept;

private:
    Piece hoverPieceValue = Piece::snare;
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
