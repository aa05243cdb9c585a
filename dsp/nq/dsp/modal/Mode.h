#pragma once

namespace nq::dsp::modal
{
/** One decaying resonance of a ModalBank. */
struct Mode
{
    double frequency = 0.0; ///< Hz; modes at or below 0 Hz or at or above Nyquist are not loaded
    double decay = 0.0; ///< amplitude falls as exp(-decay * t); negative counts as 0 (rings for ever)
    double inputGain = 0.0; ///< weight of a force sample on this mode
    float gain = 0.0f; ///< weight in the main output
    float tapGain = 0.0f; ///< weight in the tap output
};
} // namespace nq::dsp::modal
