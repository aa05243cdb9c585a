#include "nq/ampsim/Module.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim
{
std::unique_ptr<juce::AudioParameterFloat> floatParameter (const juce::String& moduleId, const juce::String& name,
                                                           const juce::String& displayName,
                                                           juce::NormalisableRange<float> range, float defaultValue,
                                                           const juce::String& unitLabel)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterId (moduleId, name), 1 },
                                                        displayName, std::move (range), defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (unitLabel));
}

std::unique_ptr<juce::AudioParameterBool> bypassParameter (const ModuleInfo& info)
{
    if (!info.hasBypass())
        return nullptr;

    const auto name = plugins::i18n::format (juce::translate ("{name} bypass"), { { "name", info.name } });
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId (info.id, "bypass"), 1 }, name,
                                                       false);
}

} // namespace nq::ampsim
