#pragma once

#include <cstddef>

namespace nq::wave::engine
{
/** A voice's filter output for the chunk's mix. */
struct VoiceMixJob
{
    const float* outputLeft = nullptr; // the voice's filter output, V
    const float* outputRight = nullptr; // the left one again for a mono voice
    const float* amplitude = nullptr; // the voice's gain per sample
    float* left = nullptr; // the chunk's mix, added to
    float* right = nullptr;
    std::size_t length = 0;
};

/** Adds output x amplitude to the mix, sample by sample, each product and sum rounded on its own so both
    builds give the same bits, if every output sample of both channels is a number within 250 V; otherwise
    leaves the mix as it was and returns false (the caller then finds the fault sample by sample). Audio
    thread; allocates nothing. */
bool addVoiceToMix (const VoiceMixJob& job) noexcept;

bool addVoiceToMixBaseline (const VoiceMixJob& job) noexcept;
bool addVoiceToMixAvx2 (const VoiceMixJob& job) noexcept;
} // namespace nq::wave::engine
