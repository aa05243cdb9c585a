#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Realistic electronic parts painted on a circuit board: the chassis, board plates, wires, solder
    joints and every part the circuit views show. Free functions without state; coordinates are the
    caller's drawing units. Painters change the graphics' colour and font without restoring them;
    those that rotate the drawing save and restore its state. */
namespace nq::ampsim::parts
{
/** How a painted part shows selection, edits, fixed parts and activity. */
struct Look
{
    bool selected = false;
    bool changed = false; // a stored edit: a small dot at the body's top right
    bool fixed = false; // cannot be edited: muted body colours
    float level = 0.0f; // 0..1, heaters and speaker cones
    float drive = 0.0f; // 0..1, diodes, LEDs and tube glow
};

enum class WireKind
{
    signal = 0, // tinned copper; glows with activity
    supply = 1, // red
    dark = 2 // dark grey
};

/** The colour code of a resistance: first digit, second digit, multiplier, tolerance. */
std::array<juce::Colour, 4> resistorBands (double ohms);
/** 2 electrolytic (1 µF and above), 1 film (1 nF and above), else 0 ceramic; NaN gives 0. */
int capacitorStyleFor (double farads);

/** The body length of a two-terminal part between points this far apart. */
float bodyLength (float length, float factor, float maximum);

void chassis (juce::Graphics&, juce::Rectangle<float> area);
void board (juce::Graphics&, juce::Rectangle<float> area, juce::Colour tab, bool highlighted);
void wire (juce::Graphics&, juce::Point<float> from, juce::Point<float> to, WireKind kind, float activity);
void solderJoint (juce::Graphics&, juce::Point<float> centre);
void groundLug (juce::Graphics&, juce::Point<float> top);
void supplyTerminal (juce::Graphics&, juce::Point<float> centre, const Look&);
void resistor (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, double ohms, const Look&);
void capacitor (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, double farads, const Look&);
void inductor (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, const Look&);
void potentiometer (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, const Look&);
void diode (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, bool led, const Look&);
void toggle (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, bool closed, const Look&);
void tube (juce::Graphics&, juce::Point<float> centre, float size, bool power, bool pentode, const Look&);
void transistor (juce::Graphics&, juce::Point<float> centre, float size, const Look&);
void opAmp (juce::Graphics&, juce::Point<float> centre, float size, const Look&);
void transformer (juce::Graphics&, juce::Rectangle<float> area, const Look&);
void speaker (juce::Graphics&, juce::Rectangle<float> area, const Look&);
void jack (juce::Graphics&, juce::Point<float> centre);
void valueTag (juce::Graphics&, juce::Rectangle<float> area, const Look&);
} // namespace nq::ampsim::parts
