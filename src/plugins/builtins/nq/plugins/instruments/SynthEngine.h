#pragma once

#include "nq/plugins/instruments/QuietStealingSynthesiser.h"
#include "nq/plugins/instruments/SynthVoice.h"

#include <array>

namespace nq::plugins
{

/** NQ Synth's synthesiser: renders its voices a control step at a time and runs their filters
    four side by side. A voice's filter is one long chain of dependent operations; four chains
    at once keep the processor busy. The output is exactly that of voice after voice.
    Audio thread; allocates nothing.
*/
class SynthEngine : public QuietStealingSynthesiser
{
protected:
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    // stand-ins for the empty lanes when fewer than four voices are left
    std::array<dsp::filters::StateVariableFilter, 3> spareFilters;
    std::array<std::array<float, SynthVoice::controlInterval>, 3> spareSamples {};
};

} // namespace nq::plugins
