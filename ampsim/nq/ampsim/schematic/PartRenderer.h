#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace nq::ampsim::parts
{
/** The four colour bands of a resistor: first digit, second digit, multiplier, tolerance (gold). */
std::array<juce::Colour, 4> resistorBands (double ohms);

/** 2 electrolytic (from 1 uF), 1 film (from 1 nF), else 0 ceramic (also zero, negative, NaN). */
int capacitorStyleFor (double farads);
} // namespace nq::ampsim::parts
