#pragma once

#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/Module.h"
#include "nq/ampsim/amp/AmpEngineBuilder.h"
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/routing/SnapshotSwap.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace nq::ampsim
{
/** A float dial of the amp: 0 to 10 in steps of 0.1, no unit label. */
std::unique_ptr<juce::AudioParameterFloat> dialParameter (const juce::String& moduleId, const juce::String& name,
                                                          const juce::String& displayName, float defaultValue);

/**
    The rig's amplifier: one channel of one amp model, with its preamp, tone control, gain and master
    and an exchangeable power stage. Engines are built on the message thread and handed to the audio
    thread through an atomic pointer; a change of engine crossfades over 15 ms, and the old engine is
    destroyed on the message thread once the audio thread has moved past it.
*/
class AmpModule final : public Module
    , public EditableCircuit
{
public:
    using Quality = int; // 0 Eco, 1 Standard, 2 High, 3 Render (offline only)
    using Engine = AmpEngine;
    using Diagnostics = AmpDiagnostics;

    explicit AmpModule (int index);
    ~AmpModule() override;

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) override;
    void processBypassed (juce::dsp::AudioBlock<float> block) override;
    int getLatencySamples() const override;
    plugins::ui::PanelDescription describe() override;
    void updateOnMessageThread() override;
    void setNonRealtime (bool nonRealtime) override { offline.store (nonRealtime); }

    static int oversamplingFor (Quality quality, double sampleRate) noexcept
    {
        return AmpEngineBuilder::oversamplingFor (quality, sampleRate);
    }
    static juce::String modelParameterId() { return "amp.model"; }
    static juce::String qualityParameterId() { return "amp.quality"; }
    juce::String getModelParameterId() const { return parameterId (info.id, "model"); }
    juce::String getPowerEngineParameterId() const { return parameterId (info.id, "powerEngine"); }

    Quality requestedQuality() const noexcept;
    Quality getActiveQuality() const noexcept;
    int requestedBackendIndex() const noexcept;
    bool requestedTubeRectifier() const noexcept;
    int requestedModelIndex() const noexcept;
    int getSelectedModelIndex() const noexcept { return requestedModelIndex(); }
    /** The channel the "channel" choice selects in a model: clamped to its channels, -1 without any. */
    int requestedChannelIndex (int modelIndex) const noexcept;
    const std::vector<AmpModel>& getModels() const noexcept { return models; }
    int getCustomModelIndex() const noexcept { return (int)models.size() - 1; }
    const AmpModel& getPlayingModel (int modelIndex) const noexcept;
    bool playsEdits() const noexcept { return !compare; }

    std::string getActivePowerBackend() const;
    bool isPowerBackendFallback() const noexcept;
    float takePowerDrive() noexcept { return powerDrive.exchange (0.0f); }
    bool modelsSpeakerLoad() const noexcept;
    void setSpeakerLoads (std::vector<SpeakerLoadSpec> loads);
    int getSpeakerLoadSerial() const noexcept { return speakerLoadSerial; }
    void readPowerTelemetry (PowerStageTelemetry& telemetry) const;
    int getActiveModelIndex() const noexcept;
    int getActiveChannelIndex() const noexcept;

    void setDiagnosticsEnabled (bool enabled) noexcept;
    void resetDiagnostics() noexcept { diagnosticsReset.store (true); }
    /** The stage and power-stage readings since the last reset, as of the end of a block; all zero
        without an engine. One reading thread (the message thread). */
    Diagnostics readDiagnostics() const noexcept;

    // Circuit editing: the playing models are the stock models with the stored edits applied.
    schematic::Description describeCircuit() override;
    std::expected<void, core::Error> setCircuitValue (const std::string& partId, double value) override;
    void resetCircuitValue (const std::string& partId) override;
    void resetCircuit() override;
    bool hasCircuitEdits() const override;
    void setCircuitCompare (bool compare) override;
    bool getCircuitCompare() const override { return compare; }
    CircuitEdits getCircuitEdits() const override { return edits; }
    void setCircuitEdits (const CircuitEdits& edits) override;
    void applyCircuitNow() override { updateOnMessageThread(); }
    void setCircuitActivityEnabled (bool enabled) override { setDiagnosticsEnabled (enabled); }
    CircuitActivity readCircuitActivity() override;

    /** The activity level of a peak: 0 below about -10 dB, rising to 1 at +40 dB. */
    static float activityLevel (float peak) noexcept;
    /** How far the power stage is driven into saturation by an output peak: 0 up to 0.75, 1 from 1. */
    static float powerStageDrive (float outputPeak) noexcept;

    void rebuildPlayingModel (int modelIndex);
    /** Installs an Amp Builder model in the custom slot and drops the slot's edits. */
    void setCustomModel (AmpModel model);
    /** The amp's source impedance relative to its load, as the cabinet sees it; 0 when the power stage
        models the speaker load itself. */
    double getOutputImpedanceRatio() const;
    int getCompareSerial() const noexcept { return compareSerial; }

    /** The tone control's magnitude in dB at the current knobs, for the panel's tone curve; -10 for a
        channel without a tone circuit. */
    float getToneStackMagnitudeDb (float hz) const;

    /** The panel's power-stage drive text for a drive (1 is full power). */
    static juce::String powerDriveText (float drive);

    /** Runs when the panel's "Amp Builder..." button is clicked; set by the rig editor. */
    std::function<void()> onOpenBuilder;

    /** The engine the audio thread plays now, or null; for the panel and tests on the message thread. */
    const Engine* getActiveEngine() const noexcept { return active.load (std::memory_order_acquire); }
    /** Whether an old engine still waits to be destroyed. */
    bool hasRetiredEngine() const noexcept { return retired != nullptr; }
    AmpEngineBuilder& getEngineBuilder() noexcept { return builder; }

    /** Zeroes a block holding a sample that is not finite or above 100 in magnitude; true when it did. */
    static bool silenceRunaway (std::span<float> samples) noexcept;

    /** The raw value of a bound parameter, or the fallback before attach or without the parameter. */
    static float valueOr (const std::atomic<float>* value, float fallback) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    }

private:
    struct Parameters
    {
        std::atomic<float>* model = nullptr;
        std::atomic<float>* channel = nullptr;
        std::atomic<float>* rectifier = nullptr;
        std::atomic<float>* gain = nullptr;
        std::atomic<float>* bass = nullptr;
        std::atomic<float>* mid = nullptr;
        std::atomic<float>* treble = nullptr;
        std::atomic<float>* presence = nullptr;
        std::atomic<float>* resonance = nullptr;
        std::atomic<float>* master = nullptr;
        std::atomic<float>* bright = nullptr;
        std::atomic<float>* tight = nullptr;
        std::atomic<float>* quality = nullptr;
        std::atomic<float>* powerEngine = nullptr;
    };

    std::unique_ptr<Engine> buildRequestedEngine();
    bool engineMatchesRequest (const Engine& engine) const noexcept;
    void updateControls (Engine& engine) noexcept;
    void renderEngine (Engine& engine, std::span<float> samples, bool measure) noexcept;
    void forgetAppliedControls() noexcept;
    void mergeMeasurement (const AmpBlockMeasurement& block, float pot) noexcept;
    void publishDiagnostics() noexcept;

    AmpEngineBuilder builder;
    ModuleInfo info;
    std::vector<AmpModel> models;
    std::vector<AmpModel> playingModels;
    bool compare = false;
    Parameters parameters;
    std::vector<SpeakerLoadSpec> speakerLoads;
    int speakerLoadSerial = 0;
    int customModelSerial = 0;
    int compareSerial = 0;
    CircuitEdits edits;
    // The tone view's network, prepared again when the description it came from changes.
    mutable dsp::filters::PassiveNetwork toneCurveNetwork;
    mutable const void* toneCurveKey = nullptr;
    std::atomic<bool> offline { false };
    std::atomic<float> powerDrive { 0.0f };
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;

    std::atomic<Engine*> active { nullptr };
    std::unique_ptr<Engine> current;
    std::unique_ptr<Engine> retired;
    std::atomic<int> acknowledgedId { 0 };
    int idCounter = 0;

    // Diagnostics: switched on the message thread, measured and merged on the audio thread, which
    // alone touches the accumulators and publishes a whole reading after each measured block.
    std::atomic<bool> diagnosticsEnabled { false };
    std::atomic<bool> diagnosticsReset { true };
    AmpBlockMeasurement blockMeasurement;
    struct Accumulators
    {
        std::array<float, AmpDiagnostics::maxStages> maxGrid {}, minGrid {}, peakOutput {}, quiescentCathode {},
            cutoffGrid {};
        std::array<double, AmpDiagnostics::maxStages> sumSquares {};
        std::array<int, AmpDiagnostics::maxStages> conduction {}, cutoff {};
        float toneInputPeak = 0.0f, powerInputPeak = 0.0f, powerOutputPeak = 0.0f, sagPeak = 0.0f, gainPot = 0.0f;
        int samples = 0;
        int stageCount = 0;
    } accumulators;
    mutable routing::SnapshotSwap<Diagnostics> publishedDiagnostics;

    // Audio-thread bookkeeping.
    Engine* previousBlockEngine = nullptr;
    Engine* fadingEngine = nullptr;
    int fadeRemaining = 0;
    int fadeLength = 0;
    std::vector<float> fadeBuffer;
    // Applied on the audio thread; -1 means never, so a new engine receives every value.
    std::atomic<bool> controlsStale { true };
    float appliedBass = -1.0f, appliedMid = -1.0f, appliedTreble = -1.0f, appliedPresence = -1.0f,
          appliedResonance = -1.0f;
};
} // namespace nq::ampsim
