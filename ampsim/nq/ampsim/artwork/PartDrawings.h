#pragma once

#include "nq/ampsim/artwork/VectorDocument.h"

namespace nq::ampsim::vectors
{
/** Paints the electronic parts of the builder block icons (a 96 x 96 canvas) with one ink
    for the outlines of part bodies. Private to the artwork. */
class Parts
{
public:
    Parts (Canvas canvasToUse, juce::Colour inkColour) : canvas (std::move (canvasToUse)), ink (inkColour) {}

    /** yb is the base; "coke" and "shoulder" have their own glass, only "noval" has pins. */
    void tube (float cx, float yb, float width, float height, const juce::String& shape, juce::Colour glass);
    void elko (float x, float y, float bodyHeight, juce::Colour body);
    void filmCap (float x, float y, juce::Colour body);
    void resistor (float x, float y, float length, juce::Colour body);
    void diode (float x, float y, juce::Colour body, juce::Colour band);
    void to92 (float x, juce::Colour body);
    void chip (float x, int pinsPerSide, float width);
    void pot (float x, float y, float radius);
    void spring (float y);
    void screen (juce::Rectangle<float> area);
    /** A named curve across the area: "clip", "envelope", "lowpass", "highpass", "bandpass", "tone", else a sine. */
    void wave (juce::Rectangle<float> area, const juce::String& curve, juce::Colour colour);
    void arrow (float x1, float y1, float x2, float y2, juce::Colour colour);

private:
    Canvas canvas;
    juce::Colour ink;
};
} // namespace nq::ampsim::vectors
