#pragma once

namespace nq::dsp::circuit
{
/** Where the port solver's Newton ends, shared by its general loop and its sized sample. Part of the
    simulator's inside. */

// Newton ends when its step on every port voltage is below this, the step still applied; it
// converges quadratically there, so the error left is about the square of the step over the
// junction scale (VT): below a nanovolt, where the reduced and the full solves still agree. A
// tighter stop costs a second evaluation on most samples of a lightly driven stage.
inline constexpr double newtonAbsoluteTolerance = 3.0e-6; // volts
inline constexpr double newtonRelativeTolerance = 3.0e-7;

// After a whole Newton step, a step through that step's Jacobian this short ends the solve too:
// its error (the Jacobian's change along the last step, times the step) stays below Newton's.
inline constexpr double confirmAbsoluteTolerance = 3.0e-9; // volts
inline constexpr double confirmRelativeTolerance = 3.0e-9;
// A sample's first step, through the Jacobian held from a sample before, ends it when this many times
// that short over the samples since the Jacobian was factored (never tighter than the confirming stop):
// its error, the step times the slopes' relative change since (a junction's by its move over VT, which
// grows with the samples), stays far below what Newton's own stop leaves, its step's square over VT.
inline constexpr double heldStartScale = 10.0;

// Chord steps converge only linearly, so they end on a far shorter step: this share of these.
// A sample's first chord step is loosened by the samples since the factorisation as above.
inline constexpr double chordAbsoluteTolerance = 1.0e-9; // volts
inline constexpr double chordRelativeTolerance = 1.0e-9;
inline constexpr double chordTolerance = 0.2;
} // namespace nq::dsp::circuit
