#pragma once

#include "nq/wave/circuit/OtaCascadeModel.h"
#include "nq/wave/engine/EngineSettings.h"

#include <array>
#include <cstdint>
#include <expected>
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

enum class FilterBankErrorKind : std::int32_t
{
    InvalidComponent = 0,
    UnsupportedSampleRate,
    CircuitRejected,
    Unstable,
    Unconverged,
    ModelMismatch
};

struct FilterBankError
{
    FilterBankErrorKind kind;
    std::int32_t component = -1;
};

/** Checks the parts, proves the model against the circuit simulator and trials it at extreme settings,
    then returns a ready bank. Message thread only: slow, allocates. */
std::expected<std::unique_ptr<FilterBank>, FilterBankError>
compileFilterBank (const circuit::OtaCascadeComponents& components, double sampleRate);

/** The same, proving the model against a given netlist instead of the one built from the parts; a netlist
    of other parts is refused as a model mismatch. */
std::expected<std::unique_ptr<FilterBank>, FilterBankError>
compileFilterBank (const circuit::OtaCascadeComponents& components, double sampleRate,
                   const dsp::circuit::Topology& netlist);

/** Tap weights of the input node and the four stages for a filter type; unknown types get LP 24. */
std::array<double, 5> filterMix (FilterType type) noexcept;

/** Magnitude of the linearised filter at frequency ratio f/fc with the given resonance loop gain. */
float filterMagnitude (FilterType type, float ratio, float loopGain) noexcept;
} // namespace nq::wave::engine
