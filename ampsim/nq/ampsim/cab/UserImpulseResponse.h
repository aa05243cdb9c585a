#pragma once

#include "nq/core/Error.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace nq::ampsim
{
/** A user's impulse-response file, read and checked. */
struct UserImpulseResponse
{
    juce::AudioBuffer<float> samples; // channel 0 of the file, at most maxSamples of it
    double rate = 48000.0;
};

/** The longest part of a user's file a microphone plays, in seconds at the playing rate. */
constexpr double maxUserResponseSeconds = 0.2;

/** Reads the first maxSamples (at least one) of the file's channel 0 through the checked audio reader and
    checks what a response must be: a sample rate of 8 kHz to 384 kHz, samples there, every one
    a number, not all of them zero. A response that fails plays nothing useful (at 1 Hz or full of
    NaN the whole rig falls silent), so it is refused: the error's message is the reason (translated, without
    the file's name), its code notFound when the file cannot be read as audio at all and unsupportedContent
    when it reads but cannot serve. Any thread but the audio thread; allocates. */
core::Result<UserImpulseResponse> readUserImpulseResponse (const juce::File& file, juce::int64 maxSamples);
} // namespace nq::ampsim

namespace nq::ampsim
{
/** The panel's words for a refused file: its name and the reason (translated). */
juce::String describeUserImpulseResponseRefusal (const juce::File& file, const juce::String& reason);
} // namespace nq::ampsim
