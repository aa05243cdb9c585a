/*
 * Holds one palette and a few drawing helpers for the painters of the instrument, so that strings,
 * wood, felt and keys keep the same colours wherever they are drawn. The helpers take all they
 * need as arguments; line and dot set the colour on the graphics context and leave it set.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/** The colours and small drawing helpers shared by the instrument drawing's painters. */
namespace nq::piano::ui
{
namespace material
{
inline const juce::Colour caseBlack { 0xFF0D0D10 };
inline const juce::Colour caseEdge { 0xFF2C2D33 };
inline const juce::Colour lidGloss { 0xFF3A3C45 };
inline const juce::Colour lidUnderside { 0xFF3B2A1C };
inline const juce::Colour spruceLight { 0xFF9A7444 };
inline const juce::Colour spruceDark { 0xFF6B4C28 };
inline const juce::Colour bridgeWood { 0xFF4F3A22 };
inline const juce::Colour bridgeTop { 0xFFA07C4A };
inline const juce::Colour bronze { 0xFFA88648 };
inline const juce::Colour bronzeLight { 0xFFFFE2A0 };
inline const juce::Colour steel { 0xFFC4C8D2 };
inline const juce::Colour copper { 0xFFC07A3E };
inline const juce::Colour felt { 0xFFE6DFCD };
inline const juce::Colour damperFelt { 0xFF8A2F2F };
inline const juce::Colour ivory { 0xFFF3EFE4 };
inline const juce::Colour ebony { 0xFF17171B };
inline const juce::Colour struck { 0xFFFFE3A6 };
inline const juce::Colour resonating { 0xFF7FB4FF };
inline const juce::Colour boardGlow { 0xFFFF8F45 };
inline const juce::Colour microphone { 0xFFE0A040 };
inline const juce::Colour pressedKey { 0xFFFFB84D };
} // namespace material

namespace drawing
{
inline juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

inline void line (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width, juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine ({ a, b }, width);
}

// The size is the diameter: a dot of size 4 at (10, 10) reaches from 8 to 12 both ways.
inline void dot (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (centre.x - size / 2.0f, centre.y - size / 2.0f, size, size);
}

/** A rectangle whose negative sizes count as 0. */
inline juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    // Only the size is limited, the position stays: (10, 5, -4, 20) becomes an empty rectangle of
    // 0 by 20 at (10, 5).
    return { x, y, std::max (w, 0.0f), std::max (h, 0.0f) };
}
} // namespace drawing
} // namespace nq::piano::ui
