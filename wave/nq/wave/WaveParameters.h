#pragma once

#include "nq/plugins/ParameterTable.h"

#include <array>

namespace nq::wave
{
/** Ondrel's parameters declared once: the table that fills the layout and reads the values, and a typed handle
    for each. Built on the message thread; reading through the handles is lock-free once the table is attached. */
struct WaveParameters
{
    using Number = plugins::NumberParameter;
    using Index = plugins::IndexParameter;
    using Toggle = plugins::ToggleParameter;

    struct Oscillator
    {
        Index table;
        Number position;
        Index octave;
        Number semitones, fine, level, pan;
        Index unison;
        Number detune, spread;
    };
    struct Envelope
    {
        Number attack, decay, sustain, release;
    };
    struct Slot
    {
        Index source, target;
        Number amount;
    };

    /** Declares every parameter in layout order. */
    WaveParameters();

    plugins::ParameterTable table;
    std::array<Oscillator, 3> oscillators {};
    Number subLevel, noiseLevel;
    Index subShape;
    Number cutoff, resonance, envelopeAmount, keyTracking, filterDrive;
    Index filterType, filterCharacter;
    std::array<Envelope, 2> envelopes {};
    std::array<Index, 2> lfoShapes {};
    std::array<Number, 2> lfoRates {};
    std::array<Slot, 16> slots {};
    Index voiceMode;
    Number glide, voicePitch;
    std::array<Number, 4> macros {};
    Number chorusMix, chorusRate, chorusDepth;
    Number delayMix, delayTime, delayFeedback;
    Toggle delayPingPong;
    Number reverbMix, reverbSize, reverbDamping;
    Number masterVolume;
    Index masterVoices;
    Index powerMode, powerTransistor, powerTube;
    Number powerDrive;
    Number dizoAmount;
};
} // namespace nq::wave
