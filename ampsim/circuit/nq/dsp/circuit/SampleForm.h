#pragma once

#include <cstdint>

namespace nq::dsp::circuit
{
/** How a compiled circuit takes its samples: the one-pass sample of its form where it has one, else
    the general solve. Chosen when the circuit is compiled (and again when a setting that bears on
    it changes), never by the caller. Every form plays what the general solve plays, to the bit,
    but `staged`, which ends within the loose stops it was allowed. */
enum class SampleForm : std::uint8_t
{
    general, // the general solve, every form's solve reached from inside it
    alone, // one op-amp and no device on its linear form (a delay's send, post or mixer)
    watched, // op-amps linear, photocells folded (a vibe, a harmonic tremolo)
    loneJunction, // op-amps around a lone junction (a drive's clipping stage)
    stagePair, // an op-amp against its rail beside a lone pair of diodes (a distortion)
    otaForm, // a compressor's or a phaser's linear form
    portForm, // transistors alone, no op-amp
    staged, // a chain of transistor stages, its ports solved stage by stage
};
} // namespace nq::dsp::circuit
