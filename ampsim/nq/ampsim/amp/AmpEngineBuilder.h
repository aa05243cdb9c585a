#pragma once

#include "nq/ampsim/amp/AmpEngine.h"
#include "nq/ampsim/amp/AmpModel.h"

#include <memory>
#include <vector>

namespace nq::ampsim
{
/** What an engine is built for, besides its model. */
struct AmpEngineRequest
{
    int modelIndex = 0;
    int channelIndex = 0;
    bool tubeRectifier = true;
    int quality = 1; // 0 Eco, 1 Standard, 2 High, 3 Render
    int backendIndex = 0;
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    std::vector<SpeakerLoadSpec> speakerLoads;
};

/**
    Builds amp engines on the message thread and keeps what is expensive to prepare: triode stages
    (their tables) by inner rate, design and tube, and the power stage of the last engine, so that
    switching channel, rectifier, quality or speaker load stays cheap.
*/
class AmpEngineBuilder
{
public:
    /** The oversampling factor that reaches the quality's target inner rate from a host rate. */
    static int oversamplingFor (int quality, double sampleRate) noexcept;

    /** The factor an engine uses: the quality's factor, raised for the model's minimum inner rate
        except at quality 0, at most 8. */
    static int oversamplingFor (int quality, double sampleRate, double minimumInnerRateHz) noexcept;

    /** A new engine for one channel of a model, or null when that channel is missing or has no stages.
        The configuration key's serials and id are the caller's to fill. */
    std::unique_ptr<AmpEngine> build (const AmpModel& model, const AmpEngineRequest& request);

    /** How many prepared triode stages are cached; at most 24 before the oldest 12 go. */
    size_t getStageCacheSize() const noexcept { return stageTemplates.size(); }

private:
    struct StageTemplate
    {
        double innerRate = 0.0;
        dsp::nonlinear::TriodeStageDesign design;
        dsp::nonlinear::TriodeParameters tube;
        dsp::nonlinear::TriodeStage stage;
    };

    struct PowerTemplate
    {
        double innerRate = 0.0;
        int backendIndex = -1;
        PowerStageSpec spec;
        bool fallback = false;
        std::unique_ptr<PowerStageBackend> backend;
    };

    const dsp::nonlinear::TriodeStage& preparedStage (double innerRate, const dsp::nonlinear::TriodeStageDesign& design,
                                                      const dsp::nonlinear::TriodeParameters& tube);
    void preparePower (double innerRate, int backendIndex, const PowerStageSpec& spec);
    static void prepareShape (AmpEngine& engine, const AmpModel::Shape& shape, double rate);
    static void prepareBrightShelf (AmpEngine& engine, double brightDb, double rate);

    std::vector<StageTemplate> stageTemplates;
    PowerTemplate power;
};
} // namespace nq::ampsim
