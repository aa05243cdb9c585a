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
/** The "Classic" reverb (wet only): mono input through pre-delay, high-pass
    and four all-pass diffusers into eight damped lines mixed by a Householder
    matrix, two of them slowly modulated; a width control on the output. */
class FdnReverb
{
public:
    static constexpr std::size_t lineCount = 8;
    static constexpr std::size_t diffuserCount = 4;

    /** Schroeder all-pass of fixed length. */
    class Allpass
    {
    public:
        void prepare (std::size_t length);
        void reset() noexcept;
        float processSample (float x, float gain) noexcept;
        /** processSample over a block in place; needs count <= length. */
        void processBlock (float* x, std::size_t count, float gain) noexcept;
        std::size_t length() const noexcept { return buffer.size(); }

    private:
        std::vector<float> buffer = std::vector<float> (1, 0.0f);
        std::size_t index = 0;
    };

    struct Settings
    {
        float predelayMs = 20.0f; // 0..250
        float decaySeconds = 2.0f; // 0.2..20, time of a 60 dB decay
        float size = 1.0f; // 0.5..1.5, scales every line
        float dampingHz = 8000.0f; // low-pass in each line
        float lowCutHz = 80.0f; // input high-pass
        float diffusion = 0.7f; // 0..1
        float modulation = 0.3f; // 0..1, up to 0.6 ms
        float width = 1.0f; // 0..1
    };

    /** Allocates every buffer for the largest size. */
    void prepare (double sampleRate);
    /** The samples prepare holds at this rate, for owners that bound their memory first. */
    static std::size_t samplesHeldAt (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept;
    const Settings& getSettings() const noexcept { return settings; }
    void process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                  std::span<float> outRight) noexcept;

    float getLineDelay (std::size_t line) const noexcept { return lineDelays[line]; }
    float getLineGain (std::size_t line) const noexcept { return lineGains[line]; }
    std::size_t getPredelaySamples() const noexcept { return predelaySamples; }

private:
    // The shortest line is far longer than a chunk, so a chunk's line reads never reach what the
    // chunk itself pushes: each stage runs over the whole chunk with the samples' results unchanged.
    static constexpr std::size_t chunkCapacity = 128;

    void processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       std::size_t count) noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    std::vector<float> predelay = std::vector<float> (3, 0.0f);
    std::size_t predelayIndex = 0;
    std::size_t predelaySamples = 0;
    filters::OnePole inputHighPass;
    std::array<Allpass, diffuserCount> diffusers;
    std::array<delay::FractionalDelayLine, lineCount> lines;
    std::array<float, lineCount> lineDelays {};
    std::array<delay::FractionalDelayLine::FixedTap, lineCount> lineTaps {}; // lines 1 and 5 sway instead
    std::array<float, lineCount> lineGains {};
    std::array<filters::OnePole, lineCount> damping;
    generators::QuadratureOscillator modulator; // 0.37 Hz
    float modDepth = 0.0f;
    std::size_t chunkSamples = 1; // at most the shortest line's whole delay, swaying included
};
} // namespace nq::dsp::reverb
