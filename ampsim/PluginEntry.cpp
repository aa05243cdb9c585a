#include <nq/products/StandInProcessor.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new nq::products::StandInProcessor("Brasko", nq::products::StandInProcessor::Kind::effect);
}
