#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/body/ModalBody.h"
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/kit/KitInstrument.h"
#include "nq/drums/model/CymbalPhysics.h"
#include "nq/drums/model/DenseResonator.h"
#include "nq/drums/model/RingRest.h"
#include "nq/drums/model/StickContact.h"

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/modal/ModalBank.h"

#include <memory>
#include <vector>

namespace nq::drums
{
/** The hi-hat, crashes, effect cymbal and ride as a physical model: stick contacts drive a dense
    resonator, the bell modes and the stick's ring; the sum is differentiated, filtered and swayed.
    A piece with a measured body plays that body instead, morphed from the default model toward
    the chosen one. The hi-hat's closedness (pedal and articulation) sets the decay times, and its two plates clash
    when the ring outgrows the clutch gap. */
class Cymbal final : public KitInstrument
{
public:
    Cymbal (Piece piece, Family family);

    void prepare (double sampleRate) override;
    void reset() override;
    void setKernelPath (dsp::modal::KernelPath path) noexcept override
    {
        dense.setKernelPath (path);
        bellBank.setKernelPath (path);
        modalBody.setKernelPath (path);
    }
    void configure (const PieceSettings& settings) override;
    void setReference (const PieceSettings& reference) override;
    void strike (const Strike& strike) override;
    void render (const PieceBuffers& buffers, int numSamples) override;
    void setPedal (float position) override;
    void choke() override;
    bool isActive() const override { return active; }

    const CymbalModel& modelFor (int index) const noexcept;
    const CymbalModel& getModel() const noexcept { return *model; }
    const CymbalSpec& getSpec() const noexcept { return spec; }
    bool hasBody() const noexcept { return body != nullptr; }
    const ModalBody& getBody() const noexcept { return modalBody; }
    /** The physics of the settings with pitch and decay factor 1, as the body morph compares them. */
    CymbalSpec buildFor (const PieceSettings& settings) const noexcept;
    float getEffectiveClosedness() const noexcept;
    /** The decay times last given to the dense resonator. */
    double currentLowT60() const noexcept { return appliedLow; }
    double currentMidT60() const noexcept { return appliedMid; }
    float getBellInputGain() const noexcept { return bellInputGain; }

private:
    void applyDamping() noexcept;
    void applyBodyRule() noexcept;
    void prepareBody();
    void strikeBody (const Strike& strike) noexcept;
    float random() noexcept;

    Piece piece;
    Family family;
    double sampleRate = 48000.0;
    bool configured = false;
    bool active = false;
    PieceSettings settings;
    PieceSettings reference;
    const CymbalModel* model;
    CymbalSpec spec {};
    double lowT60 = 1.0, midT60 = 1.0, appliedLow = 1.0, appliedMid = 1.0;

    std::vector<float> frequencyFactors, decayFactors, gainFactors;
    std::shared_ptr<const BodyData> body;
    ModalBody modalBody;
    float recordedClosedness = 0.0f;
    DenseResonator dense;
    dsp::modal::ModalBank bellBank;
    RingRest bellRest;
    BellModes bellModes {};
    ContactPool contacts;
    StickResonance stickResonance;
    ContactSurface surface {};
    StickData stick {};
    dsp::filters::Biquad<float> highPass[2], highShelf[2];
    float denseInputGain = 0.0f, differentiatorScale = 1.0f, previous[2] {}, bellInputGain = 0.0f, outputGain = 1.0f,
          cascade = 0.0f;
    float swayRe = 1.0f, swayIm = 0.0f, swayCos = 1.0f, swaySin = 0.0f, swayDepth = 0.0f, swayDecay = 1.0f;
    float pedalClosedness = 0.0f, closednessOverride = -1.0f, lastClosedness = -1.0f;
    bool choked = false, chokeApplied = false;
    DenseClash clash;
    std::uint32_t randomState = 0x6D2B79F5u;
    RandomStart randomStart;
};
} // namespace nq::drums
