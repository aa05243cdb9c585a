#pragma once

#include "nq/wave/circuit/OtaCascadeModel.h"
#include "nq/wave/engine/EngineSettings.h"

#include "nq/core/Error.h"

#include <array>
#include <memory>

namespace nq::wave::engine
{
/** The filter models the voices play: models 2v and 2v+1 are voice slot v's left and right channel. */
struct FilterBank
{
    circuit::OtaCascadeComponents componentSet;
    double sampleRate = 0.0;
    std::array<circuit::OtaCascadeModel, 16> models {};
    double nanosecondsPerSample = 0.0;
    double evaluationsPerSample = 0.0;
    double maxDeviation = 0.0; // largest |model - simulator| of the reference phase, volts
};

/** Checks the parts, proves the model against the circuit simulator and trials it at extreme settings,
    then returns a ready bank. Message thread only: slow, allocates. A failure says which check refused and,
    for a part, which one (by its id) with its value; the code is invalidRequest for a part or a sample
    rate out of range, unsupportedContent for a netlist the simulator refuses or the model does not match,
    failed for a blow-up or a model or simulator that does not converge. */
core::Result<std::unique_ptr<FilterBank>> compileFilterBank (const circuit::OtaCascadeComponents& components,
                                                             double sampleRate);

/** The same, proving the model against a given netlist instead of the one built from the parts; a netlist
    of other parts is refused as a model mismatch. */
core::Result<std::unique_ptr<FilterBank>> compileFilterBank (const circuit::OtaCascadeComponents& components,
                                                             double sampleRate, const dsp::circuit::Topology& netlist);

/** Tap weights of the input node and the four stages for a filter type; unknown types get LP 24. */
std::array<double, 5> filterMix (FilterType type) noexcept;

/** Magnitude of the linearised filter at frequency ratio f/fc with the given resonance loop gain. */
float filterMagnitude (FilterType type, float ratio, float loopGain) noexcept;
} // namespace nq::wave::engine
