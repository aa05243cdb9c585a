/*
 * Builds the bypass switch of a module from its identity, first as a spec and then as a parameter.
 */
#include "nq/ampsim/Module.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim
{
plugins::ParameterSpec bypassSpec (const ModuleInfo& info)
{
    const auto name = plugins::i18n::format (juce::translate ("{name} bypass"), { { "name", info.name } });
    return plugins::ParameterSpec::toggle (parameterId (info.id, "bypass"), name, false);
}

std::unique_ptr<juce::RangedAudioParameter> bypassParameter (const ModuleInfo& info)
{
    if (!info.hasBypass())
        return nullptr;
    const auto spec = bypassSpec (info);
    // The spec's name already is the full id, such as "gate.bypass", so it serves as the parameter
    // id.
    return plugins::ParameterTable::makeParameter (spec.name, spec);
}

} // namespace nq::ampsim
