#pragma once

#include "nq/ampsim/CircuitEdits.h"
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/schematic/Description.h"

#include "nq/core/Error.h"

#include <expected>
#include <string>
#include <vector>

namespace nq::ampsim
{
/**
    The amp's model list and the circuit edits on it: the stock models (the built-in ones, the custom
    slot last), the playing models (copies with the stored edits applied) and the compare switch that
    plays the stock ones instead. The serials count every change, so engines and views built from a
    model can tell that it changed. Message thread.
*/
class AmpCircuitModels
{
public:
    /** The built-in models (or a stand-in when none can be read) and the custom slot, a copy of the first. */
    AmpCircuitModels();

    const std::vector<AmpModel>& getModels() const noexcept { return models; }
    int getCustomModelIndex() const noexcept { return (int)models.size() - 1; }
    /** The model that plays for an index (clamped): the stock one while comparing, else the edited one. */
    const AmpModel& getPlayingModel (int modelIndex) const noexcept;
    bool playsEdits() const noexcept { return !compare; }
    bool getCompare() const noexcept { return compare; }
    /** Counts each rebuilt playing model and each change of the compare switch. */
    int getCompareSerial() const noexcept { return compareSerial; }
    /** Counts each model installed in the custom slot. */
    int getCustomModelSerial() const noexcept { return customModelSerial; }

    /** Applies a model's stored edits to a fresh copy of its stock model. */
    void rebuildPlayingModel (int modelIndex);
    /** Installs an Amp Builder model in the custom slot and drops the slot's edits. */
    void setCustomModel (AmpModel model);

    // Edits of one channel of one model; the caller names the selected ones.
    core::Result<void> setValue (int modelIndex, int channel, const std::string& partId, double value);
    void resetValue (int modelIndex, const std::string& partId);
    void reset (int modelIndex);
    bool hasEdits (int modelIndex) const;
    void setCompare (bool compare);
    const CircuitEdits& getEdits() const noexcept { return edits; }
    /** Replaces every edit and rebuilds every playing model; equal edits change nothing. */
    void setEdits (const CircuitEdits& edits);
    /** The circuit of a channel with its playing and factory values and which parts are edited. */
    schematic::Description describe (int modelIndex, int channel, bool coupledPowerStage) const;

private:
    std::vector<AmpModel> models;
    std::vector<AmpModel> playingModels;
    bool compare = false;
    CircuitEdits edits;
    int customModelSerial = 0;
    int compareSerial = 0;
};
} // namespace nq::ampsim
