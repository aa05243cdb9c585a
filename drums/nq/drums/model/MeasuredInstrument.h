#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/kit/KitInstrument.h"
#include "nq/drums/model/MeasuredVoice.h"

#include <array>
#include <cstdint>

namespace nq::drums
{
/** Plays a kit piece from its measured hits: each stroke picks a recorded hit near its strength,
    varied so repeats differ, and resynthesises it on a measured voice. */
class MeasuredInstrument final : public KitInstrument
{
public:
    /** The measured piece must outlive the instrument (the kit holds it). */
    MeasuredInstrument (Piece piece, const MeasuredPiece& measured);

    void prepare (double sampleRate) override
    {
        // The same strokes after a preparation vary alike.
        randomStart.restart (randomState);
        voice.restartRandom();
        voice.prepare (sampleRate);
    }
    void reset() override { voice.reset(); }
    void setKernelPath (dsp::modal::KernelPath path) noexcept override { voice.setKernelPath (path); }
    void configure (const PieceSettings& settings) override;
    void strike (const Strike& strike) override;
    void render (const PieceBuffers& buffers, int numSamples) override;
    void setPedal (float position) override;
    void choke() override { voice.setExtraDamping (30.0f); }
    bool isActive() const override { return voice.isActive(); }

    const MeasuredHit* getLastHit() const noexcept { return recentHits[0]; }
    float getGainScale() const noexcept { return gainScale; }
    const MeasuredVoice& getVoice() const noexcept { return voice; }

private:
    const MeasuredHit* chooseHit (const MeasuredZone& zone, float level) noexcept;
    float random() noexcept;

    Piece piece;
    const MeasuredPiece& measured;
    MeasuredVoice voice;
    PieceSettings settings {};
    float gainScale = 1.0f;
    float pedalThreshold = 0.0f;
    std::array<const MeasuredHit*, 2> recentHits {};
    std::uint32_t randomState = 0x1234ABCDu;
    RandomStart randomStart;
};
} // namespace nq::drums
