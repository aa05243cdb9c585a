#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <utility>
#include <vector>

namespace nq::te
{
/** How a file of more than two channels sounds on a stereo track: the standard downmix (ITU-R
    BS.775) for the layouts WAV files number in their standard order, 3 (L R C), 4 (L R Ls Rs),
    5 (L R C Ls Rs), 6 (5.1: L R C LFE Ls Rs) and 8 (7.1: L R C LFE Lb Rb Ls Rs): left and right
    as they are, centre and surrounds at -3 dB into both or their own side, LFE left out as the
    standard leaves it. Other counts send channels 3 and up to left and right in turn at -3 dB.
    The gains of every channel into left and right, in file order; one or two channels pass as they are. */
std::vector<std::pair<float, float>> stereoDownmixGains (int numChannels);

/** The layout's name for the user ("5.1", "7.1", "4 channels"); empty for one or two. */
juce::String downmixLayoutName (int numChannels);

/** The reader itself for one or two channels; for more, a reader of two channels that mixes the
    file down by stereoDownmixGains. Reads on whatever thread the source may be read on; the
    first read of a block larger than any before allocates. */
std::unique_ptr<juce::AudioFormatReader> downmixToStereo (std::unique_ptr<juce::AudioFormatReader> source);
} // namespace nq::te
