#pragma once

#include "nq/ampsim/DeviceModule.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpCircuitModels.h"
#include "nq/ampsim/amp/AmpControls.h"
#include "nq/ampsim/amp/AmpDiagnosticsMeter.h"
#include "nq/ampsim/amp/AmpEngineBuilder.h"
#include "nq/ampsim/amp/AmpEngineHandover.h"
#include "nq/ampsim/amp/AmpParameters.h"
#include "nq/ampsim/amp/AmpToneCurve.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace nq::ampsim
{
/** The amp panel's power-stage drive text for a drive (1 is full power). */
juce::String powerDriveText (float drive);

/** Zeroes a block holding a sample that is not finite or above 100 in magnitude; true when it did. */
bool silenceRunaway (std::span<float> samples) noexcept;

/**
    The rig's amplifier: one channel of one amp model, with its preamp, tone control, gain and master
    and an exchangeable power stage. It ties its parts together: the parameters, the models with their
    circuit edits, the engine builder and the hand-over of engines to the audio thread, the knobs pushed
    into the playing engine, the stage readings and the tone curve. A change of engine crossfades over
    15 ms, and the old engine is destroyed on the message thread once the audio thread has moved past it.
*/
class AmpModule final
    : public DeviceModule
    , public EditableCircuit
{
public:
    using Quality = int; // 0 Eco, 1 Standard, 2 High, 3 Render (offline only)
    using Engine = AmpEngine;
    using Diagnostics = AmpDiagnostics;

    explicit AmpModule (int index);
    ~AmpModule() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    void processBypassed (juce::dsp::AudioBlock<float> block) override;
    int getLatencySamples() const override;
    plugins::ui::PanelDescription describe() override;
    void updateOnMessageThread() override;

    static int oversamplingFor (Quality quality, double sampleRate) noexcept
    {
        return AmpEngineBuilder::oversamplingFor (quality, sampleRate);
    }
    static juce::String modelParameterId() { return "amp.model"; }
    static juce::String qualityParameterId() { return AmpParameters::qualityParameterId(); }
    juce::String getModelParameterId() const { return parameterId (info.id, "model"); }
    juce::String getPowerEngineParameterId() const { return parameterId (info.id, "powerEngine"); }

    // What the parameters request.
    Quality requestedQuality() const noexcept { return parameters.requestedQuality(); }
    Quality getActiveQuality() const noexcept;
    int requestedBackendIndex() const noexcept { return parameters.requestedBackendIndex(); }
    bool requestedTubeRectifier() const noexcept { return parameters.requestedTubeRectifier(); }
    int requestedModelIndex() const noexcept { return parameters.requestedModelIndex ((int)getModels().size()); }
    int getSelectedModelIndex() const noexcept { return requestedModelIndex(); }
    /** The channel the "channel" choice selects in a model: clamped to its channels, -1 without any. */
    int requestedChannelIndex (int modelIndex) const noexcept;

    // The models.
    const std::vector<AmpModel>& getModels() const noexcept { return models.getModels(); }
    int getCustomModelIndex() const noexcept { return models.getCustomModelIndex(); }
    const AmpModel& getPlayingModel (int modelIndex) const noexcept { return models.getPlayingModel (modelIndex); }
    bool playsEdits() const noexcept { return models.playsEdits(); }
    void rebuildPlayingModel (int modelIndex) { models.rebuildPlayingModel (modelIndex); }
    /** Installs an Amp Builder model in the custom slot and drops the slot's edits. */
    void setCustomModel (AmpModel model) { models.setCustomModel (std::move (model)); }

    // The playing engine and its power stage.
    std::string getActivePowerBackend() const;
    bool isPowerBackendFallback() const noexcept;
    float takePowerDrive() noexcept { return powerDrive.exchange (0.0f); }
    bool modelsSpeakerLoad() const noexcept;
    void setSpeakerLoads (std::vector<SpeakerLoadSpec> loads);
    void readPowerTelemetry (PowerStageTelemetry& telemetry) const;
    int getActiveModelIndex() const noexcept;
    int getActiveChannelIndex() const noexcept;
    /** The amp's source impedance relative to its load, as the cabinet sees it; 0 when the power stage
        models the speaker load itself. */
    double getOutputImpedanceRatio() const;

    // Stage readings.
    void setDiagnosticsEnabled (bool enabled) noexcept { meter.setEnabled (enabled); }
    void resetDiagnostics() noexcept { meter.requestReset(); }
    /** The stage and power-stage readings since the last reset, as of the end of a block; all zero
        without an engine. One reading thread (the message thread). */
    Diagnostics readDiagnostics() const noexcept;

    // Circuit editing: the playing models are the stock models with the stored edits applied.
    schematic::Description describeCircuit() override;
    core::Result<void> setCircuitValue (const std::string& partId, double value) override;
    void resetCircuitValue (const std::string& partId) override;
    void resetCircuit() override;
    bool hasCircuitEdits() const override;
    void setCircuitCompare (bool compare) override { models.setCompare (compare); }
    bool getCircuitCompare() const override { return models.getCompare(); }
    CircuitEdits getCircuitEdits() const override { return models.getEdits(); }
    void setCircuitEdits (const CircuitEdits& edits) override { models.setEdits (edits); }
    void applyCircuitNow() override { updateOnMessageThread(); }
    void setCircuitActivityEnabled (bool enabled) override { setDiagnosticsEnabled (enabled); }
    CircuitActivity readCircuitActivity() override;

    // The panel.
    /** The tone control's magnitude in dB at the current knobs, for the panel's tone curve; -10 for a
        channel without a tone circuit. */
    float getToneStackMagnitudeDb (float hz) const;

private:
    friend class AmpModuleProbe; // the tests' look at the engine hand-over, the models and the loads

    std::unique_ptr<Engine> buildRequestedEngine();
    bool engineMatchesRequest (const Engine& engine) const noexcept;
    void renderEngine (Engine& engine, std::span<float> samples, bool measure) noexcept;

    AmpCircuitModels models;
    AmpParameters parameters { table, quality };
    AmpEngineBuilder builder;
    AmpEngineHandover handover;
    AmpControls controls;
    AmpDiagnosticsMeter meter;
    // The panel's curve is drawn from a const view; preparing its network is not a change of the amp.
    mutable AmpToneCurve toneCurve;
    std::vector<SpeakerLoadSpec> speakerLoads;
    int speakerLoadSerial = 0;
    std::atomic<float> powerDrive { 0.0f };
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
};
} // namespace nq::ampsim
