#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace nq::plugins
{

/** The framework's synthesiser with its own stealing policy, made allocation-free.

    The framework's version empties and refills a member array on every steal, and emptying
    frees its storage, so each stolen voice allocates on the audio thread. This one sorts the
    candidates in a fixed array instead and keeps the policy: reuse the oldest notes first and
    protect the lowest and highest held notes unless they are released.
*/
class QuietStealingSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int maxVoices = 64;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;
};

} // namespace nq::plugins
