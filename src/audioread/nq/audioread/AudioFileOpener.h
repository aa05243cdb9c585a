#pragma once

#include "nq/core/Error.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace nq::audioread
{
/** Opens an audio file from outside the program; the one way such files reach a decoder.
    The file is opened once, as a regular file; its header is checked against its size before
    any decoder parses it (chunk sizes, metadata counts, sample rate 8 kHz to 384 kHz, channels,
    sample size); the decoder is the framework's for plain WAV, AIFF, FLAC and Ogg Vorbis and
    libsndfile for every other kind (WavPack is refused by name); the length is what the file
    holds (a file cut short says so), the channels come in WAV's order whatever the container's,
    and every float sample is finite and bounded (a BoundedSampleReader). Any thread.
    Returns the reader, or the reason the file cannot be read, translated, without the file's
    name (for example "the sample rate of 1 Hz is outside 8 kHz to 384 kHz"). */
core::Result<std::unique_ptr<juce::AudioFormatReader>> openAudioFile (const juce::File& file);
} // namespace nq::audioread
