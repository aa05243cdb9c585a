#pragma once

#include "nq/plugins/ui/ParamScene.h"

#include <functional>
#include <memory>

/** The scenes of the stereo enhancer, bitcrusher, transient shaper, pitch shifter, test generator and rotary
    effects. Each reads its parameters at every paint; an empty id or one the tree does not hold falls back
    to a fixed value, an empty function too. */
namespace nq::plugins::ui
{

/** A fan as wide as "width" over a bar of the correlation; a drag sideways sets the width. */
std::unique_ptr<ParamScene> makeStereoScene (juce::AudioProcessorValueTreeState& state, const juce::String& widthId,
                                             std::function<float()> correlation);

/** A clean sine beside its sample-held, quantised copy; sideways the sample rate, up or down the bits. */
std::unique_ptr<ParamScene> makeCrushScene (juce::AudioProcessorValueTreeState& state, const juce::String& bitsId,
                                            const juce::String& rateId);

/** A drum hit's envelope before and after shaping; the left 30 % drags attack, the rest sustain, both up or down. */
std::unique_ptr<ParamScene> makeTransientScene (juce::AudioProcessorValueTreeState& state, const juce::String& attackId,
                                                const juce::String& sustainId);

/** A scale of +-24 semitones with the shift as an arrow; sideways the semitones, up or down the cents. */
std::unique_ptr<ParamScene> makePitchScene (juce::AudioProcessorValueTreeState& state, const juce::String& semitonesId,
                                            const juce::String& centsId);

/** A picture of the chosen test signal; sideways the frequency, up or down the level. */
std::unique_ptr<ParamScene> makeSignalScene (juce::AudioProcessorValueTreeState& state, const juce::String& typeId,
                                             const juce::String& frequencyId, const juce::String& levelId,
                                             const juce::String& onId);

/** The turning horn and drum of a rotating speaker at the rate the function reports; grabs nothing. */
std::unique_ptr<ParamScene> makeRotorScene (std::function<float()> rateHz);

namespace stereoscene
{
/** Width in % as a fraction, held to 0..2. */
float widthFraction (float widthPercent) noexcept;
/** Half-angle of the fan in radians: fraction x pi/4, at least 0.02. */
float halfAngle (float fraction) noexcept;
/** "100 %": the fraction in whole percent. */
juce::String widthText (float fraction);
} // namespace stereoscene

namespace crushscene
{
/** Number of levels for a bits value: 1 below 1 bit, 2^(b-1) up to 24 bits, 2^23 above. */
double levels (float bits) noexcept;
/** Held steps across the width: rate x 0.004, at least 2. */
float steps (float rateHz) noexcept;
/** The held and quantised sine at t (0..1 across the width). */
float heldValue (double t, float steps, double levels) noexcept;
/** "8.0 bit   48000 Hz". */
juce::String caption (float bits, float rateHz);
} // namespace crushscene

namespace transientscene
{
/** The gain a shaping percentage stands for: 2^(percent/100). */
float gain (float percent) noexcept;
/** The hit's envelope at t (0..1 across the width) with attack and sustain gains, at most 1. */
float envelope (float t, float attackGain, float sustainGain) noexcept;
/** True when a press at this horizontal proportion grabs the attack (left of 0.3). */
bool grabsAttack (float proportionX) noexcept;
} // namespace transientscene

namespace pitchscene
{
/** "+7.00 st   x 1.498", "-12.00 st   x 0.500". */
juce::String caption (float semitones);
/** The label under a scale mark: "0", "+12", "-24". */
juce::String markText (int semitone);
} // namespace pitchscene

namespace signalscene
{
enum class Kind
{
    sine,
    whiteNoise,
    pinkNoise,
    sweep
};

/** The type value rounded: 0 sine, 2 pink, 3 sweep, anything else white. */
Kind kindOf (float typeValue) noexcept;
/** The linear gain of a level in dB; 0 at -100 dB and below. */
float gainOf (float levelDb) noexcept;
/** The drawn amplitude for a plot height: (h/2 - 8) x min(1.2 sqrt(gain), 1). */
float amplitude (float height, float gain) noexcept;
/** The noise seed of a paint: 30 per second while on, 7 while off so the picture stands still. */
juce::int64 seed (double seconds, bool on) noexcept;
/** The sine or sweep value of column t (0..1 across the width); noise kinds are not covered. */
float toneValue (Kind kind, double t, float frequencyHz) noexcept;
} // namespace signalscene

namespace rotorscene
{
/** The rotors' motion carried from paint to paint. */
struct Angles
{
    double hornAngle = 0.0;
    double drumAngle = 0.0;
    double lastTime = 0.0;
    float rateHz = 0.0f;
};

/** Moves the rotors to a paint at this time at this horn rate: steps backwards count 0, gaps at most 0.2 s. */
void advance (Angles& angles, double seconds, float rateHz) noexcept;
} // namespace rotorscene

} // namespace nq::plugins::ui
