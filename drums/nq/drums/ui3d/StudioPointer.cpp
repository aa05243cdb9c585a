/*
 * Keeps the hover and press state between mouse events. The hover setters report whether anything
 * changed, so a caller can skip needless work. A parameter drag runs grab, moveGrabbed, letGo,
 * which keeps the host's begin and end gesture calls paired.
 */
#include "nq/drums/ui3d/StudioPointer.h"

namespace nq::drums::ui3d
{
bool StudioPointer::hoverMicrophone (int mic) noexcept
{
    if (mic == hoverMic)
        return false;
    hoverMic = mic;
    if (mic >= 0)
    {
        hoverValid = false;
        hoverNote = -1;
    }
    return true;
}

bool StudioPointer::hoverPiece (std::optional<Piece> piece, int note) noexcept
{
    // Compares through getHoverPiece, so a stale hoverPieceValue does not count while hoverValid
    // is false.
    if (piece == getHoverPiece() && note == hoverNote)
        return false;
    hoverValid = piece.has_value();
    if (piece)
        hoverPieceValue = *piece;
    hoverNote = note;
    return true;
}

bool StudioPointer::leave() noexcept
{
    const bool any = hoverMic >= 0 || hoverValid;
    hoverMic = -1;
    hoverValid = false;
    hoverNote = -1;
    return any;
}

void StudioPointer::press (juce::Point<float> position, int mic) noexcept
{
    dragging = false;
    pressPosition = position;
    pressMic = mic;
    dragParameter = nullptr;
}

void StudioPointer::grab (juce::AudioProcessorParameter& parameter)
{
    dragParameter = &parameter;
    dragStartValue = parameter.getValue();
    parameter.beginChangeGesture();
}

void StudioPointer::moveGrabbed (float units)
{
    // `units` is the whole distance since the press, not a step: from 0.5, 0.2 gives 0.3 and -0.7
    // stops at 1.
    if (dragParameter != nullptr)
        dragParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartValue - units));
}

void StudioPointer::letGo()
{
    if (dragParameter != nullptr)
        dragParameter->endChangeGesture();
    dragParameter = nullptr;
}

int StudioPointer::release (bool& wasDrag) noexcept
{
    const int mic = pressMic;
    pressMic = -1;
    wasDrag = dragging;
    dragging = false;
    return mic;
}
} // namespace nq::drums::ui3d
