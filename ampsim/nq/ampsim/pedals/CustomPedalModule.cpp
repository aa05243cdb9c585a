#include "nq/ampsim/pedals/CustomPedalModule.h"

namespace nq::ampsim
{
CustomPedalModule::CustomPedalModule()
    : info (ModuleInfo::forCopy ("custom-pedal", 0, "Custom Pedal", "The pedal built in the Effect Builder",
                                 ModuleInfo::Type::effect, false))
{
}

plugins::ui::PanelDescription CustomPedalModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    return panel;
}

void CustomPedalModule::setModel (PedalModel newModel, bool)
{
    model = std::move (newModel);
}
} // namespace nq::ampsim
