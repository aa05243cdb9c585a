#pragma once

#include "nq/plugins/ui/ParamScene.h"

#include <functional>
#include <memory>
#include <vector>

/** The scenes of the delay, reverb and modulation effects: echo taps, a decay slope and a moving LFO curve. */
namespace nq::plugins::ui
{

struct EchoOptions
{
    std::function<float()> delaySeconds; // current (left) delay time; may be empty
    juce::String timeId, syncId, noteId, feedbackId, pingPongId, rightTimeId, mixId;
};

struct DecayOptions
{
    juce::String preDelayId, decayId, dampingId, earlyId, mixId;
};

struct LfoOptions
{
    std::function<float()> rateHz; // current modulation rate; may be empty
    juce::String rateId, depthId, shapeId, stereoId;
    juce::String caption; // translated by the caller
};

std::unique_ptr<ParamScene> makeEchoScene (juce::AudioProcessorValueTreeState& state, EchoOptions options);
std::unique_ptr<ParamScene> makeDecayScene (juce::AudioProcessorValueTreeState& state, DecayOptions options);
std::unique_ptr<ParamScene> makeLfoScene (juce::AudioProcessorValueTreeState& state, LfoOptions options);

namespace echoscene
{
/** One drawn repeat: its time, its level and whether it is the left (upper) tap. */
struct Tap
{
    float seconds;
    float level;
    bool left;
    bool operator== (const Tap&) const = default;
};

/** The shown span: 7.5 delay times, held to 0.4..8 s. */
float spanSeconds (float leftSeconds) noexcept;

/** The repeats within the span, in drawing order (at most 40 rounds, until the level is 0.02 or less). */
std::vector<Tap> taps (float leftSeconds, float rightSeconds, float feedback, float mix, bool pingPong);
} // namespace echoscene

namespace decayscene
{
/** Where the highs line ends, as a fraction of the decay: 0.25 at 1 kHz and below, 1 at 20 kHz and above. */
float highsFraction (float dampingHz) noexcept;
} // namespace decayscene

namespace lfoscene
{
/** The curve's value at a phase: 0 sine, 1 triangle, 2 square. */
float waveValue (int shape, double phase) noexcept;

/** "0.50 Hz", "2.0 Hz". */
juce::String rateText (float hz);
} // namespace lfoscene

} // namespace nq::plugins::ui
