#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/body/ModalBody.h"
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/kit/KitInstrument.h"
#include "nq/drums/model/DenseResonator.h"
#include "nq/drums/model/MembraneModes.h"
#include "nq/drums/model/PartRest.h"
#include "nq/drums/model/SnareWires.h"
#include "nq/drums/model/StickContact.h"

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/modal/ModalBank.h"

#include <memory>
#include <vector>

namespace nq::drums
{
/** The kick, the snare or a tom as a physical model: the coupled head modes, a dense resonator
    for the high mode density, shell and hoop modes, snare wires, the stick's own ring and the
    contact between stick and head or rim. Heap-allocate it: it holds several resonator banks. */
class MembraneDrum final : public KitInstrument
{
public:
    /** family kick, snare or tom; tomIndex 0..3 picks the tom slot. */
    MembraneDrum (Family family, int tomIndex);

    void prepare (double sampleRate) override;
    void reset() override;
    void configure (const PieceSettings& settings) override;
    void setReference (const PieceSettings& reference) override;
    void strike (const Strike& strike) override;
    void render (const PieceBuffers& buffers, int numSamples) override;
    bool isActive() const override { return active; }
    void setKernelPath (dsp::modal::KernelPath path) noexcept override;
    int bodyVariant() const override { return variant; }
    juce::String bodySource() const override;

    /** Whether a measured body was found for the drum; strokes then play it. */
    bool hasBody() const noexcept { return bodyData != nullptr; }
    const ModalBody& playingBody() const noexcept { return variant == 1 ? secondBody : body; }
    /** Strike positions coloured on the body: the base, then up to three slots (-1 when empty). */
    float getBasePosition() const noexcept { return basePosition; }
    float getSlotPosition (int slot) const noexcept { return colourSlots[static_cast<std::size_t> (slot)].position; }
    /** Whether the dense ring rests until the next stroke; what tests look at. */
    bool denseRingRests() const noexcept { return denseResting; }
    /** How often the body morph ran; what tests count. */
    int getMorphCount() const noexcept { return morphCount; }

    const DrumModel& getModel() const noexcept { return model; }
    const MembraneModes& getModes() const noexcept { return modes; }
    const MembraneSpec& getSpec() const noexcept { return spec; }
    std::size_t shellModeCount() const noexcept { return shellModeTotal; }
    double getShellStrength() const noexcept { return shellStrength; }
    int getPressSamples() const noexcept { return pressSamples; }
    double getPitchOffset() const noexcept { return pitchOffset; }
    /** The hand offsets the last stroke used (angle in radians). */
    double lastAngleOffset() const noexcept { return angleOffset; }
    double lastPositionOffset() const noexcept { return positionOffset; }

    DrumModel modelFor (int index) const noexcept;

private:
    void rebuildShell (double strength) noexcept;
    void configureBodies() noexcept;
    void applyMorph() noexcept;
    void prepareBodies();
    void strikeBody (const Strike& strike) noexcept;
    int variantFor (int modelIndex) const noexcept;
    ModalBody& playing() noexcept { return variant == 1 ? secondBody : body; }
    const BodyData* playingData() const noexcept { return variant == 1 ? secondBodyData.get() : bodyData.get(); }
    void applyGlide() noexcept;
    void applyPress() noexcept;
    float random() noexcept;
    void renderModel (const PieceBuffers& buffers, int offset, int n, float driveGain, float secondWeight,
                      bool withWires, bool driven) noexcept;

    Family family;
    int tomIndex;
    double sampleRate = 48000.0;
    bool configured = false;
    bool active = false;
    PieceSettings settings;
    PieceSettings reference;
    bool hasReference = false;

    // The measured body: its morph, computed only when a setting that shapes it changes, and the
    // colours of the strike positions the note map offers besides the base one.
    struct ColourSlot
    {
        float position = -1.0f;
        float gain = 1.0f;
        std::vector<float> levels;
    };
    std::shared_ptr<const BodyData> bodyData, secondBodyData;
    ModalBody body, secondBody;
    int variant = 0;
    PieceSettings morphedSettings, morphedReference;
    bool morphValid = false;
    int morphCount = 0;
    std::vector<float> pitchRatios, decayRatios, levelRatios, scratchPitch, scratchDecay;
    std::array<ColourSlot, 3> colourSlots {};
    float basePosition = -1.0f;

    DrumModel model {};
    MembraneSpec spec {};
    MembraneModes modes {};
    std::array<dsp::modal::Mode, maxMembraneModes> glideModes {};

    dsp::modal::ModalBank membraneBank, shellBank;
    std::array<dsp::modal::Mode, 12> shellModes {};
    std::size_t shellModeTotal = 0;
    double shellStrength = -1.0;

    ContactPool headContact, rimContact;
    ContactSurface headSurface {};
    StickData stick {};
    SnareWires wires;
    DenseResonator dense;
    dsp::filters::Biquad<float> denseHighPass;
    // The dense ring dies away far sooner in the drum's sound than in its own lines, which the high
    // pass mostly hides: it rests by what it adds, and its filter is cleared with it.
    PartRest denseRest;
    bool denseResting = true;
    float driveScale = 0.0f, denseGain = 0.0f;
    StickResonance stickResonance;

    bool alternate = false;
    double angleOffset = 0.0, positionOffset = 0.0;
    int pressSamples = 0;
    double pitchOffset = 0.0, pitchDecay = 1.0, pitchDecayChunk = 1.0, appliedPitchOffset = 0.0;
    float rimAmount = 0.0f, shellCoupling = 0.0f, wireDrive = 0.0f, outputGain = 1.0f;
    std::uint32_t rng = 0x9e3779b9u;
    RandomStart randomStart;
};
} // namespace nq::drums
