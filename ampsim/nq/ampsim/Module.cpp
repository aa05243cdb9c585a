#include "nq/ampsim/Module.h"

#include "nq/plugins/ParameterTable.h"
#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim
{
std::unique_ptr<juce::RangedAudioParameter> bypassParameter (const ModuleInfo& info)
{
    if (!info.hasBypass())
        return nullptr;

    const auto name = plugins::i18n::format (juce::translate ("{name} bypass"), { { "name", info.name } });
    return plugins::ParameterTable::makeParameter (parameterId (info.id, "bypass"),
                                                   plugins::ParameterSpec::toggle ("bypass", name, false));
}

} // namespace nq::ampsim
