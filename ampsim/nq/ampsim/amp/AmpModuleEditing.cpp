// Circuit editing, activity and output impedance of the amp module: edits are stored per stock model id
// and applied to copies (the playing models); engines are built from those copies.
#include "nq/ampsim/amp/AmpModule.h"

#include "nq/ampsim/power/PowerStageBackends.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
void AmpModule::setDiagnosticsEnabled (bool enabled) noexcept
{
    diagnosticsReset.store (true);
    diagnosticsEnabled.store (enabled);
}

void AmpModule::mergeMeasurement (const AmpBlockMeasurement& block, float pot) noexcept
{
    auto& a = accumulators;
    if (diagnosticsReset.exchange (false))
    {
        a.maxGrid.fill (-1.0e9f);
        a.minGrid.fill (1.0e9f);
        a.peakOutput.fill (0.0f);
        a.sumSquares.fill (0.0);
        a.conduction.fill (0);
        a.cutoff.fill (0);
        a.toneInputPeak = a.powerInputPeak = a.powerOutputPeak = a.sagPeak = 0.0f;
        a.samples = 0;
    }
    a.stageCount = block.stageCount;
    for (size_t k = 0; k < (size_t)block.stageCount; ++k)
    {
        a.quiescentCathode[k] = block.quiescentCathode[k];
        a.cutoffGrid[k] = block.cutoffGrid[k];
        a.maxGrid[k] = std::max (a.maxGrid[k], block.maxGrid[k]);
        a.minGrid[k] = std::min (a.minGrid[k], block.minGrid[k]);
        a.peakOutput[k] = std::max (a.peakOutput[k], block.peakOutput[k]);
        a.sumSquares[k] += block.sumSquares[k];
        a.conduction[k] += block.conduction[k];
        a.cutoff[k] += block.cutoff[k];
    }
    a.toneInputPeak = std::max (a.toneInputPeak, block.toneInputPeak);
    a.powerInputPeak = std::max (a.powerInputPeak, block.powerInputPeak);
    a.powerOutputPeak = std::max (a.powerOutputPeak, block.powerOutputPeak);
    a.sagPeak = std::max (a.sagPeak, block.sagPeak);
    a.gainPot = pot;
    a.samples += block.samples;
    publishDiagnostics();
}

void AmpModule::publishDiagnostics() noexcept
{
    const auto& a = accumulators;
    auto& d = publishedDiagnostics.slotToWrite();
    const double n = std::max (a.samples, 1);
    d.stageCount = a.stageCount;
    for (size_t k = 0; k < (size_t)d.stageCount; ++k)
    {
        auto& s = d.stages[k];
        s.quiescentCathodeVolts = a.quiescentCathode[k];
        s.cutoffGridVolts = a.cutoffGrid[k];
        s.maxGridVolts = a.maxGrid[k];
        s.minGridVolts = a.minGrid[k];
        s.peakOutput = a.peakOutput[k];
        s.rmsOutput = (float)std::sqrt (a.sumSquares[k] / n);
        s.gridConductionShare = (float)(a.conduction[k] / n);
        s.cutoffShare = (float)(a.cutoff[k] / n);
    }
    std::fill (d.stages.begin() + d.stageCount, d.stages.end(), AmpDiagnostics::Stage {});
    d.gainPotPosition = a.gainPot;
    d.toneStackInputPeak = a.toneInputPeak;
    d.powerInputPeak = a.powerInputPeak;
    d.powerOutputPeak = a.powerOutputPeak;
    d.sagPeak = a.sagPeak;
    d.samples = a.samples;
    publishedDiagnostics.publish();
}

AmpModule::Diagnostics AmpModule::readDiagnostics() const noexcept
{
    if (getActiveEngine() == nullptr)
        return {};
    return publishedDiagnostics.read();
}

void AmpModule::rebuildPlayingModel (int modelIndex)
{
    const auto index = (size_t)std::clamp (modelIndex, 0, (int)models.size() - 1);
    auto model = models[index];
    const auto channels = (int)model.channels.size();
    for (const auto& edit : edits.forModel (model.id.toStdString()))
    {
        const int channel = schematic::channelOf (edit.partId);
        if (channel >= channels)
            continue; // kept for a model that has the channel; not applied here
        if (channel >= 0)
        {
            (void)schematic::write (model, channel, edit.partId, edit.value);
            continue;
        }
        // A shared part goes into the first channel that accepts it.
        for (int c = 0; c < channels; ++c)
            if (schematic::write (model, c, edit.partId, edit.value))
                break;
    }
    playingModels[index] = std::move (model);
    ++compareSerial;
    toneCurveKey = nullptr;
}

std::expected<void, core::Error> AmpModule::setCircuitValue (const std::string& partId, double value)
{
    const int m = requestedModelIndex();
    const int ch = requestedChannelIndex (m);
    auto trial = playingModels[(size_t)m];
    if (auto written = schematic::write (trial, ch, partId, value); !written)
        return written;

    const auto& stock = models[(size_t)m];
    const auto modelId = stock.id.toStdString();
    const double factory = schematic::read (stock, ch, partId);
    edits.set (modelId, partId, value);
    rebuildPlayingModel (m);

    // A part back at its factory value leaves no edit behind, unless other edits need it.
    const double tolerance = std::abs (factory) > 1e-12 ? std::abs (factory) * 1e-9 : 1e-21;
    if (std::abs (schematic::read (playingModels[(size_t)m], ch, partId) - factory) <= tolerance)
    {
        const auto kept = edits;
        edits.remove (modelId, partId);
        rebuildPlayingModel (m);
        if (std::abs (schematic::read (playingModels[(size_t)m], ch, partId) - factory) > tolerance)
        {
            edits = kept;
            rebuildPlayingModel (m);
        }
    }
    return {};
}

void AmpModule::resetCircuitValue (const std::string& partId)
{
    const int m = requestedModelIndex();
    edits.remove (models[(size_t)m].id.toStdString(), partId);
    rebuildPlayingModel (m);
}

void AmpModule::resetCircuit()
{
    const int m = requestedModelIndex();
    edits.clear (models[(size_t)m].id.toStdString());
    rebuildPlayingModel (m);
}

bool AmpModule::hasCircuitEdits() const
{
    return !edits.forModel (models[(size_t)requestedModelIndex()].id.toStdString()).empty();
}

void AmpModule::setCircuitCompare (bool newCompare)
{
    if (newCompare == compare)
        return;
    ++compareSerial;
    compare = newCompare;
    toneCurveKey = nullptr;
}

void AmpModule::setCircuitEdits (const CircuitEdits& newEdits)
{
    if (newEdits == edits)
        return;
    edits = newEdits;
    for (int i = 0; i < (int)models.size(); ++i)
        rebuildPlayingModel (i);
}

void AmpModule::setCustomModel (AmpModel model)
{
    model.id = "custom";
    models.back() = std::move (model);
    edits.clear ("custom");
    rebuildPlayingModel (getCustomModelIndex());
    ++customModelSerial;
}

schematic::Description AmpModule::describeCircuit()
{
    const int m = requestedModelIndex();
    const int ch = requestedChannelIndex (m);
    const auto& playing = playingModels[(size_t)m];
    const auto& stock = models[(size_t)m];
    auto description = schematic::describe (playing, ch, getActivePowerBackend() == "coupled");
    description.title = stock.name.toStdString();
    if (ch >= 0 && ch < (int)playing.channels.size())
        description.subtitle = playing.channels[(size_t)ch].name.toStdString();
    for (auto& part : description.parts)
    {
        part.value = part.valueOf (playing);
        part.factoryValue = part.valueOf (stock);
        part.changed = edits.has (stock.id.toStdString(), part.id);
    }
    return description;
}

float AmpModule::activityLevel (float peak) noexcept
{
    // -10 dB shows as 0, +40 dB as 1.
    return peak < 0.0001f ? 0.0f : std::clamp ((20.0f * std::log10 (peak) + 10.0f) / 50.0f, 0.0f, 1.0f);
}

float AmpModule::powerStageDrive (float outputPeak) noexcept
{
    return std::clamp ((outputPeak - 0.75f) * 4.0f, 0.0f, 1.0f);
}

CircuitActivity AmpModule::readCircuitActivity()
{
    CircuitActivity activity;
    if (diagnosticsReset.load())
        return activity; // nothing measured since the last read
    const auto d = readDiagnostics();
    diagnosticsReset.store (true);
    if (d.samples == 0)
        return activity;

    const int modelIndex = requestedModelIndex();
    const int channel = requestedChannelIndex (modelIndex);
    const auto& model = getPlayingModel (modelIndex);
    if (channel < 0)
        return activity; // a model without channels has no sections to light
    const int preampStages = (int)model.channels[(size_t)channel].stages.size();

    const auto level = activityLevel;
    auto clamp01 = [] (float x)
    { return std::clamp (x, 0.0f, 1.0f); };
    const auto prefix = "ch" + std::to_string (channel);

    for (int k = 0; k < d.stageCount; ++k)
    {
        const auto& s = d.stages[(size_t)k];
        const CircuitActivity::Level entry { level (s.peakOutput), clamp01 ((s.gridConductionShare + s.cutoffShare) * 3.0f) };
        activity.sections[k < preampStages ? prefix + ".s" + std::to_string (k) : "drv.s" + std::to_string (k - preampStages)] = entry;
    }
    const auto firstStage = prefix + ".s0";
    if (d.stageCount == 0)
        activity.sections[firstStage] = {};
    const float inputSwing = d.stageCount > 0 ? std::max (-d.stages[0].minGridVolts, d.stages[0].maxGridVolts) : 0.0f;
    activity.sections["in"] = { d.stageCount > 0 ? level (40.0f * inputSwing) : 0.0f, 0.0f };
    activity.sections[prefix + ".tone"] = { level (d.toneStackInputPeak), 0.0f };
    activity.sections[prefix + ".gain"] = activity.sections[firstStage];
    const float drive = powerStageDrive (d.powerOutputPeak);
    activity.sections["master"] = { level (d.powerInputPeak), 0.0f };
    activity.sections["pi"] = { level (4.0f * d.powerInputPeak), drive };
    activity.sections["pa"] = { clamp01 (d.powerOutputPeak), drive };
    activity.sections["ot"] = { clamp01 (d.powerOutputPeak), 0.0f };
    activity.sections["load"] = { clamp01 (d.powerOutputPeak), 0.0f };
    const float sag = clamp01 (4.0f * d.sagPeak);
    activity.sections["psu"] = { sag, sag };
    return activity;
}

double AmpModule::getOutputImpedanceRatio() const
{
    if (modelsSpeakerLoad())
        return 0.0;
    const int modelIndex = requestedModelIndex();
    const auto& model = getPlayingModel (modelIndex);
    const int channel = requestedChannelIndex (modelIndex);
    double feedback = channel >= 0 ? model.channels[(size_t)channel].feedbackDb : -1.0;
    if (!(feedback >= 0.0))
        feedback = model.powerAmp.feedbackDb;
    const double r = model.outputImpedanceRatio > 0.0 ? model.outputImpedanceRatio : 3.0;
    const double f = std::pow (10.0, (feedback > 0.0 ? feedback : 0.0) / 20.0);
    return r / ((r + 1.0) * (f - 1.0) + 1.0);
}
} // namespace nq::ampsim
