#pragma once

#include "nq/wave/circuit/OutputStageParts.h"

#include "nq/dsp/nonlinear/PushPullStage.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::wave::engine
{
/** What the output stage is built from: mode 0 Digital, 1 Transistor, 2 Tube, and the part values. */
struct OutputStageSpec
{
    std::int32_t mode = 0;
    std::int32_t tubeType = 0;
    std::int32_t transistorType = 0;
    circuit::TubeStageComponents tube;
    circuit::TransistorStageComponents transistor;

    bool operator== (const OutputStageSpec&) const = default;
};

/** The power amp after the voices: Digital passes through, Transistor plays a solved push-pull curve with
    antiderivative anti-aliasing, Tube runs the push-pull pentode stage calibrated to unity small-signal gain.
    Built (and measured) on the message thread, processed on the audio thread. */
class OutputStage
{
public:
    struct Channel
    {
        double sampleRate = 0.0;
        std::int32_t highPass = 0;
        float couplingCoefficient = 0.0f;
        float couplingState = 0.0f;
        double lastInput = 0.0;
        double lastIntegral = 0.0;
        dsp::nonlinear::PushPullStage stage;
    };

    OutputStage (double sampleRate, const OutputStageSpec& spec);

    /** In place over the shorter of the two spans. Audio thread. */
    void process (std::span<float> left, std::span<float> right) noexcept;
    /** Drive target in dB, clamped to 0..48; reached through a 10 ms smoothing. */
    void setDriveDb (float dB) noexcept;
    void reset() noexcept;

    const OutputStageSpec& getSpec() const noexcept { return spec; }
    bool isDigital() const noexcept { return spec.mode == 0; }
    /** Peak of the stage output over the last processed block. Any thread. */
    float getLoad() const noexcept { return load.load(); }
    double getNanosecondsPerSample() const noexcept { return nanosecondsPerSample; }
    float getDrive() const noexcept { return drive; }
    float getDriveTarget() const noexcept { return driveTarget; }
    float getOutputGain() const noexcept { return outputGain; }

    double tableValue (double x) const noexcept;
    double tableIntegral (double x) const noexcept;
    float transistorOutput (float x) const noexcept { return static_cast<float> (tableValue (x)); }
    float processTransistor (Channel& channel, float x) const noexcept;
    const std::vector<float>& getTransferTable() const noexcept { return transferTable; }

private:
    void buildTransistor (const circuit::TransistorStageComponents& c, const circuit::TransistorType& type);
    void buildTube (const circuit::TubeStageComponents& c, const circuit::TubeType& type);
    void measure();

    OutputStageSpec spec;
    double sampleRate;
    std::array<Channel, 2> channels;
    std::vector<float> transferTable;
    std::vector<double> transferIntegral;
    double tableStep = 1.0;
    float inputGain = 1.0f, outputGain = 1.0f, driveTarget = 1.0f, drive = 1.0f, driveCoefficient = 0.0f;
    double nanosecondsPerSample = 0.0;
    std::atomic<float> load { 0.0f };
};
} // namespace nq::wave::engine
