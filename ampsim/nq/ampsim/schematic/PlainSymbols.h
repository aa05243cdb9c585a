#pragma once

#include <juce_graphics/juce_graphics.h>

/** The flat style's line symbols of the schematic, stroked in the current colour: two-terminal
    parts between two points, the others about a centre. The board style draws parts instead. */
namespace nq::ampsim
{
void plainLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width = 1.4f);
void plainResistor (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b);
void plainCapacitor (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b);
void plainDiode (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b);
void plainInductor (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b);
void plainPotentiometer (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b);
void plainToggle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, bool closed);
void plainTransistor (juce::Graphics& g, juce::Point<float> centre, float size);
void plainOpAmp (juce::Graphics& g, juce::Point<float> centre, float size);
/** A tube of radius r with one grid (triode) or three (pentode). */
void plainTube (juce::Graphics& g, juce::Point<float> centre, float r, int grids);
void plainTransformer (juce::Graphics& g, juce::Rectangle<float> area);
void plainJack (juce::Graphics& g, juce::Point<float> centre);
} // namespace nq::ampsim
