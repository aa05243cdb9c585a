#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <lame/lame.h>

#include <memory>

namespace nq::te
{
/** The library's entry points, resolved once per path; every one must be there. */
struct Library
{
    decltype (&::lame_init) init = nullptr;
    decltype (&::lame_set_in_samplerate) setInSampleRate = nullptr;
    decltype (&::lame_set_num_channels) setNumChannels = nullptr;
    decltype (&::lame_set_VBR) setVBR = nullptr;
    decltype (&::lame_set_VBR_q) setVBRQuality = nullptr;
    decltype (&::lame_set_brate) setBitRate = nullptr;
    decltype (&::lame_set_bWriteVbrTag) setWriteVbrTag = nullptr;
    decltype (&::lame_init_params) initParams = nullptr;
    decltype (&::lame_encode_buffer_ieee_float) encodeFloat = nullptr;
    decltype (&::lame_encode_flush) flush = nullptr;
    decltype (&::lame_get_lametag_frame) getTagFrame = nullptr;
    decltype (&::lame_close) close = nullptr;
};

/** The library at the path (a name the loader searches, or a path), or null. Kept open. */
const Library* openLibrary (const juce::String& path);

/** Quality index 0..9: VBR quality; 10..23: the constant rates 32..320 kbit/s. */
int constantBitRateFor (int qualityIndex);

std::unique_ptr<juce::AudioFormatWriter> createLibraryWriter (const Library&, juce::OutputStream*, double rate,
                                                              int channels, int qualityIndex);
std::unique_ptr<juce::AudioFormatWriter> createProgramWriter (const juce::String& program, juce::OutputStream*,
                                                              double rate, int channels, int qualityIndex);
} // namespace nq::te
