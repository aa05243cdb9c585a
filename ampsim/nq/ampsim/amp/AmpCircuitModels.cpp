// The amp's models and circuit edits: edits are stored per stock model id and applied to copies (the
// playing models); engines are built from those copies.
#include "nq/ampsim/amp/AmpCircuitModels.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
/** The model that stands in when no built-in record can be read: record defaults, one default stage. */
AmpModel fallbackModel()
{
    // One channel with one stage keeps the model list from being empty, which the index clamps and
    // models.front() rely on.
    AmpModel model;
    model.id = "default";
    model.name = juce::translate ("Default");
    AmpModel::Channel channel;
    channel.name = juce::translate ("Channel 1");
    AmpModel::Stage stage;
    stage.design.supplyVolts = 300.0;
    stage.design.plateResistorOhms = 100000.0;
    stage.design.cathodeResistorOhms = 1500.0;
    stage.design.cathodeBypassed = true;
    stage.design.cathodeBypassFarads = 0.000022;
    stage.design.couplingHz = 20.0;
    stage.design.millerHz = 10000.0;
    stage.design.gridConductionVolts = 1.0;
    stage.design.biasShiftAmount = 0.5;
    stage.design.biasShiftReleaseMs = 80.0;
    stage.design.sourceOhms = 0.0;
    channel.stages.push_back (stage);
    model.channels.push_back (std::move (channel));
    return model;
}
} // namespace

AmpCircuitModels::AmpCircuitModels()
{
    models = AmpModel::loadBundled();
    if (models.empty())
        models.push_back (fallbackModel());
    // The custom slot has to be appended last, since getCustomModelIndex() and setCustomModel()
    // take the last entry for it.
    auto custom = models.front();
    custom.id = "custom";
    custom.name = juce::translate ("Amp Builder");
    custom.description = juce::translate ("Built with the Amp Builder.");
    models.push_back (std::move (custom));
    // Both lists keep the same size and order, so one index finds a stock model and its edited
    // copy.
    playingModels = models;
}

const AmpModel& AmpCircuitModels::getPlayingModel (int modelIndex) const noexcept
{
    // With five models, index 9 plays model 4 and -1 plays model 0.
    const auto index = (size_t)std::clamp (modelIndex, 0, (int)models.size() - 1);
    return compare ? models[index] : playingModels[index];
}

// Starts from the stock model each time rather than from the last playing one, so an edit that was
// removed leaves no trace.
void AmpCircuitModels::rebuildPlayingModel (int modelIndex)
{
    const auto index = (size_t)std::clamp (modelIndex, 0, (int)models.size() - 1);
    auto model = models[index];
    const auto channels = (int)model.channels.size();
    for (const auto& edit : edits.forModel (model.id.toStdString()))
    {
        const int channel = schematic::channelOf (edit.partId);
        if (channel >= channels)
            continue; // kept for a model that has the channel; not applied here
        // A refused write is ignored here: the edit stays stored but has no effect on the playing
        // model.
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
    // Counts even when the rebuilt model equals the one before, so a single setValue() can raise
    // it by up to three.
    ++compareSerial;
}

core::Result<void> AmpCircuitModels::setValue (int m, int ch, const std::string& partId, double value)
{
    // The value is tried on a copy first, so a refused one returns its error with the edits and
    // the playing model untouched.
    auto trial = playingModels[(size_t)m];
    if (auto written = schematic::write (trial, ch, partId, value); !written)
        return written;

    const auto& stock = models[(size_t)m];
    const auto modelId = stock.id.toStdString();
    // The factory value comes from the stock model, which edits never alter.
    const double factory = schematic::read (stock, ch, partId);
    edits.set (modelId, partId, value);
    rebuildPlayingModel (m);

    // A part back at its factory value leaves no edit behind, unless other edits need it.
    const double tolerance = std::abs (factory) > 1e-12 ? std::abs (factory) * 1e-9 : 1e-21;
    // The tolerance is relative: a factory value of 100000 allows a difference of 0.0001. For a
    // factory value at or near zero that would vanish, so a tiny absolute limit takes over.
    if (std::abs (schematic::read (playingModels[(size_t)m], ch, partId) - factory) <= tolerance)
    {
        // Removing this edit is only a trial. If the other edits alone leave the part away from
        // its factory value, the saved set comes back and the model is rebuilt with it.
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

// Other edits of the model stay and are applied again by the rebuild; the index is not clamped
// here.
void AmpCircuitModels::resetValue (int m, const std::string& partId)
{
    edits.remove (models[(size_t)m].id.toStdString(), partId);
    rebuildPlayingModel (m);
}

void AmpCircuitModels::reset (int m)
{
    edits.clear (models[(size_t)m].id.toStdString());
    rebuildPlayingModel (m);
}

bool AmpCircuitModels::hasEdits (int m) const { return !edits.forModel (models[(size_t)m].id.toStdString()).empty(); }

void AmpCircuitModels::setCompare (bool newCompare)
{
    if (newCompare == compare)
        return;
    // No model is rebuilt by the switch, so the serial is raised here to tell users of
    // getPlayingModel() that the result may differ.
    ++compareSerial;
    compare = newCompare;
}

void AmpCircuitModels::setEdits (const CircuitEdits& newEdits)
{
    if (newEdits == edits)
        return;
    // Every model is rebuilt, because one that had edits before may have none in the new set.
    edits = newEdits;
    for (int i = 0; i < (int)models.size(); ++i)
        rebuildPlayingModel (i);
}

void AmpCircuitModels::setCustomModel (AmpModel model)
{
    // Edits are looked up by model id, so the slot keeps its fixed id whatever the incoming model
    // carries.
    model.id = "custom";
    models.back() = std::move (model);
    // The old edits must go before the rebuild, or they would be applied to the new circuit.
    edits.clear ("custom");
    rebuildPlayingModel (getCustomModelIndex());
    ++customModelSerial;
}

// Describes the edited model even while compare plays the stock one.
schematic::Description AmpCircuitModels::describe (int m, int ch, bool coupledPowerStage) const
{
    const auto& playing = playingModels[(size_t)m];
    const auto& stock = models[(size_t)m];
    auto description = schematic::describe (playing, ch, coupledPowerStage);
    description.title = stock.name;
    if (ch >= 0 && ch < (int)playing.channels.size())
        description.subtitle = playing.channels[(size_t)ch].name;
    for (auto& part : description.components)
    {
        // The same getter reads both models, which gives the playing and the factory value of one
        // part.
        part.value = part.get (playing);
        part.factoryValue = part.get (stock);
        // Follows the stored edits and not a difference between the two values.
        part.changed = edits.has (stock.id.toStdString(), part.id.toStdString());
    }
    return description;
}
} // namespace nq::ampsim
