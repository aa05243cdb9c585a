#pragma once

#include "nq/ampsim/amp/AmpDiagnostics.h"
#include "nq/ampsim/power/PowerStageBackend.h"

#include "nq/dsp/filters/DividerNetwork.h"
#include "nq/dsp/filters/PassiveNetwork.h"
#include "nq/dsp/filters/ToneStack.h"
#include "nq/dsp/nonlinear/Oversampler.h"
#include "nq/dsp/nonlinear/TriodeStage.h"
#include "nq/dsp/filters/OnePole.h"

#include <memory>
#include <span>
#include <vector>

namespace nq::ampsim
{
/**
    One prepared signal chain of the amp: one channel of one model at one quality with one power-stage
    backend, running at an oversampled inner rate. Built on the message thread by the engine builder,
    which alone writes its circuit; afterwards only its filter, stage and backend states, the tight
    cutoff, the bright pot filter and the tone controls change, on the audio thread.
*/
class AmpEngine
{
public:
    /** A first-order section y = b0 x + z, z = b1 x - a1 y. */
    struct FirstOrder
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, z = 0.0f;

        float process (float x) noexcept
        {
            const float y = b0 * x + z;
            z = b1 * x - a1 * y;
            return y;
        }
    };

    /** What the engine was built for; the module compares it with what is requested. */
    struct Key
    {
        int modelIndex = 0;
        int channelIndex = 0;
        bool tubeRectifier = true;
        int backendIndex = 0;
        bool backendFallback = false;
        int speakerLoadSerial = 0;
        int quality = 1;
        int customModelSerial = 0;
        int compareSerial = 0;
        bool playsEdits = true;
    };

    Key key;
    /** The engine's number, by which the hand-over acknowledges it; the module's to fill. */
    int id = 0;

    // The panel as this model's circuit reads it. Audio thread.
    /** The gain pot's position for the gain dial (0..10), after the model's curve and taper. */
    float gainPotFor (float dial) const noexcept;
    /** The master level for the master dial (0..10); a model without a master plays its fixed one. */
    float masterFor (float dial) const noexcept;
    /** Whether the bright cap plays: present, and switched on where the model has a switch. */
    bool brightOn (bool switchOn) const noexcept { return brightPresent && (!brightSwitchable || switchOn); }
    /** Whether the tight control acts at this dial (0..10). */
    bool tightActive (float dial) const noexcept { return tightPresent && dial > 0.05f; }
    /** Whether the model has a mid control; without one the mid stays centred. */
    bool hasMid() const noexcept { return modelHasMid; }
    /** Sets bass, mid and treble (0..1) on the tone circuit, the bass through the log taper. */
    void setToneControls (float bass, float mid, float treble) noexcept;
    PowerStageBackend& getBackend() noexcept { return *backend; }
    const PowerStageBackend& getBackend() const noexcept { return *backend; }
    /** Puts another power stage in and hands back the one it had, for a caller that wraps it (a
        measurement recording its input); only while the engine is not playing. */
    std::unique_ptr<PowerStageBackend> replaceBackend (std::unique_ptr<PowerStageBackend> other) noexcept
    {
        std::swap (backend, other);
        return other;
    }
    const dsp::filters::ToneStack& getToneStack() const noexcept { return toneStack; }
    const FirstOrder& getBrightPot() const noexcept { return brightPot; }
    /** The oversampler's delay in host samples. */
    int getLatencySamples() const noexcept { return oversampler.getLatencySamples(); }
    /** Up and down through the oversampler only, so a bypass keeps the engine's latency. */
    void passThrough (std::span<float> samples) noexcept;

    /** Returns every state to rest. Audio thread. */
    void reset() noexcept;

    /** Follows the tight dial (0..10): the high-pass moves with it; recomputed only when it changed. */
    void applyTight (float dial) noexcept;

    /** Runs the chain over oversampled samples in place with the gain pot position, the master level and
        the bright and tight switches; returns the largest magnitude that reached the power stage. The
        measuring variant also fills the block's measurement, which it expects cleared. */
    template <bool measure>
    float processOversampled (std::span<float> samples, float pot, float master, bool brightOn, bool tightActive,
                              AmpBlockMeasurement* measurement) noexcept;

    /** Renders one host block in place: up, the chain, down. Returns the power stage's peak input. A
        measurement, when given, receives the block's stage and power-stage readings. */
    float render (std::span<float> block, float pot, float master, bool brightOn, bool tightActive,
                  AmpBlockMeasurement* measurement = nullptr) noexcept;

private:
    friend class AmpEngineBuilder;

    float toneCircuit (float x) noexcept;
    void measureStage (AmpBlockMeasurement& m, int j, float y) const noexcept;
    void loadGainPot (int stage, float pot) noexcept;
    void updateBrightPot (float pot) noexcept;
    float brightShelf (float x) noexcept;

    dsp::nonlinear::Oversampler oversampler;
    std::vector<dsp::nonlinear::TriodeStage> stages; // the channel's, then the driver stages
    int preampStageCount = 0;
    dsp::filters::DividerNetwork inverterInput;
    std::vector<float> stageGains;
    std::vector<dsp::filters::DividerNetwork> stageNetworks;
    std::vector<float> staggered; // what waits at each stage and at the power stage, one more than stages
    dsp::filters::OnePole preampCoupling;
    dsp::filters::OnePole driverCoupling;
    double gainPotOhms = 1e6;
    dsp::filters::ToneStack toneStack;
    dsp::filters::PassiveNetwork passiveNetwork;
    bool usesPassiveNetwork = false;
    dsp::filters::OnePole toneInputCoupling;
    bool toneInputCouplingEnabled = false;
    float shelfB0 = 1.0f, shelfB1 = 0.0f, shelfB2 = 0.0f, shelfA1 = 0.0f, shelfA2 = 0.0f;
    float shelfS1 = 0.0f, shelfS2 = 0.0f;
    std::unique_ptr<PowerStageBackend> backend;
    float inputScale = 1.0f;
    float outputTrim = 1.0f;
    float fixedMaster = 0.7f;
    int gainPotAfterStage = 0;
    int secondGainPotAfterStage = -1;
    int toneStackAfterStage = -1; // -1: after the preamp, or no tone circuit
    int gainTaper = 1;
    float gainCurve = 1.0f;
    double tightHz = 0.0;
    float tightApplied = -1.0f;
    int masterTaper = 1;
    float masterRange = 1.0f;
    float masterFullPot = 0.0f;
    bool brightPresent = false;
    bool brightSwitchable = false;
    double brightFarads = 0.0;
    double brightShuntOhms = 0.0;
    double innerRate = 48000.0;
    FirstOrder brightPot;
    float brightPotPosition = -1.0f;
    bool tightPresent = false;
    dsp::filters::OnePole tight;
    bool shapePresent = false;
    float shapeGain = 1.0f, shapeInverse = 1.0f;
    FirstOrder lowPre, highPre, lowPost, highPost;
    bool hasToneStack = true;
    bool modelHasMid = true;
    bool modelHasMaster = true;
};
} // namespace nq::ampsim
