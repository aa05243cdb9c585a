#pragma once

#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/filters/OnePole.h"
#include "nq/dsp/generators/QuadratureOscillator.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::reverb
{
/** Algorithmic room reverb (wet only): per channel pre-delay, low cut, early
    reflections and four diffusers, then a sixteen-line network mixed by a
    Walsh-Hadamard matrix with two-band decay, damping and four modulated
    lines. Six room profiles; ducking by the input level; freeze. */
class RoomReverb
{
public:
    static constexpr std::size_t lineCount = 16;
    static constexpr std::size_t maxEarlyTaps = 16;

    /** Schroeder all-pass whose length can shrink below its buffer. */
    class Allpass
    {
    public:
        void prepare (std::size_t maximumLength);
        void setLength (std::size_t length) noexcept;
        void reset() noexcept;
        float processSample (float x, float gain) noexcept;
        /** The same as processSample on each of x[0 .. n) in turn, in place. */
        void processBlock (float* x, std::size_t n, float gain) noexcept;

    private:
        std::vector<float> buffer = std::vector<float> (1, 0.0f);
        std::size_t length = 1;
        std::size_t index = 0;
    };

    struct Settings
    {
        int profile = 2; // 0 Room .. 5 Ambience; out of range uses 5
        float predelayMs = 20.0f; // 0..250 used
        float decaySeconds = 2.0f; // 0.2..30
        float size = 1.0f; // 0.5..1.5
        float dampingHz = 8000.0f;
        float bassDecay = 1.0f; // 0.5..2, decay multiplier below 250 Hz
        float lowCutHz = 80.0f;
        float highCutHz = 20000.0f;
        float diffusion = 0.7f;
        float modulation = 0.3f;
        float width = 1.0f;
        float early = 0.5f; // 0 late only, 1 early only, 0.5 both in full
        float ducking = 0.0f;
        bool freeze = false;
    };

    /** Allocates every buffer for the largest profile and size. */
    void prepare (double sampleRate);
    void reset() noexcept;
    /** Identical settings do nothing; a new profile also cuts the tail. */
    void setSettings (const Settings& s) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    void process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                  std::span<float> outRight) noexcept;

    float getLineDelay (std::size_t line) const noexcept { return lineDelays[line]; }
    std::size_t getEarlyTapCount() const noexcept { return tapCount; }
    float getEarlyGain() const noexcept { return earlyGain; }
    float getLateGain() const noexcept { return lateGain; }
    /** The slow oscillator that sways one of the four modulated lines. */
    const generators::QuadratureOscillator& getModulator (std::size_t m) const noexcept { return oscillators[m]; }

private:
    struct Tap
    {
        delay::FractionalDelayLine::FixedTap read;
        float cosGain = 0.0f;
        float sinGain = 0.0f;
        bool rightLine = false;
    };

    static constexpr std::size_t maxChunk = 64;

    void processChunk (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                       std::span<float> outRight) noexcept;
    void updateStructure() noexcept;
    void updateDecay() noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    bool prepared = false;
    delay::FractionalDelayLine predelayLeft, predelayRight;
    delay::FractionalDelayLine::FixedTap predelayTap;
    filters::OnePole lowCutLeft, lowCutRight, highCutLeft, highCutRight;
    std::array<Allpass, 4> diffusersLeft, diffusersRight;
    float diffuserGain = 0.0f;
    delay::FractionalDelayLine earlyLeft, earlyRight;
    std::array<Tap, maxEarlyTaps> taps {};
    std::size_t tapCount = 0;
    std::size_t earlyChunk = 1;
    std::size_t lateChunk = 1;
    float earlyGain = 0.0f;
    float lateGain = 1.0f;
    std::array<delay::FractionalDelayLine, lineCount> lines;
    std::array<float, lineCount> lineDelays {};
    std::array<std::size_t, lineCount> lineWholeDelays {};
    std::array<float, lineCount> highGains {};
    std::array<float, lineCount> lowGains {};
    std::array<filters::OnePole, lineCount> crossovers;
    std::array<filters::OnePole, lineCount> damping;
    std::array<generators::QuadratureOscillator, 4> oscillators {};
    float modDepth = 0.0f;
    float duckEnvelope = 0.0f;
    float duckAttack = 0.0f;
    float duckRelease = 0.0f;
};
} // namespace nq::dsp::reverb
