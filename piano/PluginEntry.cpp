#include <nq/products/StandInProcessor.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new nq::products::StandInProcessor("Sostavo", nq::products::StandInProcessor::Kind::instrument);
}
