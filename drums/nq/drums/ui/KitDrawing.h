#pragma once

#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/kit/KitPieces.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::drums
{
/** How one piece looks, as read from its parameters. */
struct PieceLook
{
    int model = 0;
    int head = 0; ///< 0 as the model, 1 to 5 the n-th selectable head
    bool wires = false;
    bool port = false;
    float portSize = 0.0f; ///< cm
};

/** The drum model a piece plays at a model index: kick and snare clamp into their catalogs, every
    other piece is a tom of that series. */
DrumModel drumModelFor (Piece piece, int model) noexcept;
/** The cymbal row of a piece at a model index, clamped into its catalog. */
const CymbalModel& cymbalModelFor (Piece piece, int model) noexcept;

/** The head type the flat drawing shows for a drum (the model's batter head or the chosen one). */
HeadType drawnHead (const DrumModel& model, const PieceLook& look) noexcept;
/** The ARGB colour a head is drawn in. */
juce::Colour headColour (HeadType head) noexcept;
/** The lugs a drum of this diameter shows: five from 14 inches, else four. */
int lugCount (double diameterInches) noexcept;
/** The port's diameter in pixels for a front head of this width. */
float portDiameter (float headWidth, float portSizeCm, double diameterInches) noexcept;

void drawDrum (juce::Graphics&, Piece piece, juce::Rectangle<float> area, const PieceLook& look);
void drawKick (juce::Graphics&, juce::Rectangle<float> area, const PieceLook& look);
void drawCymbal (juce::Graphics&, Piece piece, juce::Rectangle<float> area, const PieceLook& look);
void drawPerc (juce::Graphics&, juce::Rectangle<float> area);
} // namespace nq::drums
