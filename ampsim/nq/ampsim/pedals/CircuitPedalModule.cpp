#include "nq/ampsim/pedals/CircuitPedalModule.h"

namespace nq::ampsim
{
CircuitPedalModule::CircuitPedalModule (Setup setup, int index)
    : info (ModuleInfo::forCopy (setup.kind, index, setup.name, setup.description, ModuleInfo::Type::effect, false))
{
}

plugins::ui::PanelDescription CircuitPedalModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    return panel;
}

std::expected<void, core::Error> CircuitPedalModule::setCircuitValue (const std::string&, double)
{
    return core::fail (core::ErrorCode::notFound, juce::translate ("This circuit has no such part").toStdString());
}

void CircuitPedalModule::setCircuitEdits (const CircuitEdits& newEdits)
{
    // No circuit plays, so there is nothing to rebuild; the edits are only kept.
    if (newEdits != edits)
        edits = newEdits;
}
} // namespace nq::ampsim
