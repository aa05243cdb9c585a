/*
 * Traces a closed folder in unit-square coordinates, its tab at the upper left because y grows
 * downwards.
 */
#include "nq/ampsim/schematic/ViewIcons.h"

namespace nq::ampsim
{
juce::Path folder()
{
    juce::Path p;
    p.startNewSubPath (0.1f, 0.25f);
    p.lineTo (0.4f, 0.25f);
    p.lineTo (0.5f, 0.35f);
    p.lineTo (0.9f, 0.35f);
    p.lineTo (0.9f, 0.8f);
    p.lineTo (0.1f, 0.8f);
    p.closeSubPath();
    return p;
}
} // namespace nq::ampsim
