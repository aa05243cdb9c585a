#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/content/SamplePiece.h"
#include "nq/drums/kit/KitInstrument.h"

#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <cstdint>
#include <memory>

namespace nq::drums
{
/** The hi-hat, a crash or the ride played from a recorded sample set: each stroke picks the
    recording nearest its level (varied among neighbours) and plays it on one of 24 voices at a
    rate and damping that follow the settings' distance from the piece's defaults. */
class SampledCymbal final : public KitInstrument
{
public:
    SampledCymbal (Piece piece, Family family, std::shared_ptr<const SamplePiece> samples);

    void prepare (double sampleRate) override;
    void reset() override;
    void configure (const PieceSettings& settings) override;
    void setReference (const PieceSettings& reference) override { this->reference = reference; }
    void strike (const Strike& strike) override;
    void render (const PieceBuffers& buffers, int numSamples) override;
    void setPedal (float position) override;
    void choke() override;
    juce::String bodySource() const override { return sampleSet->source; }
    bool isActive() const override;

    bool hasZone (int note) const noexcept { return sampleSet->hasZone (note); }

    /** What tests and the editor may read. */
    double getStep() const noexcept { return step; }
    float getDamping() const noexcept { return damping; }
    bool isShelfOn() const noexcept { return shelfOn; }

    static constexpr int voiceCount = 24;

    struct Voice
    {
        const SampleHit* hit = nullptr; ///< null: free
        double position = 0.0; ///< source frames
        float gain = 0.0f;
        float envelope = 1.0f;
        float damping = 0.0f; ///< 1/s; only ever raised while sounding
        bool pedalDamped = false; ///< an open hi-hat stroke, damped by the pedal and closing strokes
    };
    const Voice& getVoice (int i) const noexcept { return voices[static_cast<std::size_t> (i)]; }

private:
    static float interpolate (const float* samples, int index, int frames, float t) noexcept;
    float random() noexcept;
    float draw() noexcept;
    static void fade (Voice& voice, float rate) noexcept;
    void freeVoices() noexcept;
    void setTilt (float db) noexcept;

    Piece piece;
    Family family;
    PieceSettings reference {};
    std::array<dsp::filters::Biquad<float>, 3> shelves {};
    bool shelfOn = false;
    std::shared_ptr<const SamplePiece> sampleSet;
    double sampleRate = 48000.0;
    double step = 1.0;
    float damping = 0.0f;
    float variation = 0.3f;
    float pedal = 0.0f;
    std::array<Voice, voiceCount> voices {};
    const SampleHit* previousHit = nullptr;
    std::uint32_t randomState = 0x9E3779B9u;
    RandomStart randomStart;
};
} // namespace nq::drums
