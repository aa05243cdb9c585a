#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace nq::audioread
{
/** For a file numbering its channels as Vorbis and Opus do (3: L C R, 5: L C R Ls Rs, 6: L C R Ls
    Rs LFE, 7: L C R Ls Rs Cs LFE, 8: L C R Ls Rs Lb Rb LFE), the decoder channel each channel of
    WAV's order (L R C LFE, then the back and side surrounds) comes from. Empty where both orders
    agree (1, 2 and 4 channels) or the order is not named (more than 8). */
std::vector<int> wavOrderFromVorbisOrder (int numChannels);

/** A reader whose channel i is channel order[i] of the source (order a permutation of the source's
    channels; an empty order gives the source itself). Reads on the source's thread; allocates nothing. */
std::unique_ptr<juce::AudioFormatReader> reorderChannels (std::unique_ptr<juce::AudioFormatReader> source,
                                                          std::vector<int> order);
} // namespace nq::audioread
