/*
 * Defines JUCE's plugin entry point, which gives the host an AmpSimProcessor and supplies German
 * as the one translation.
 */
#include "nq/ampsim/AmpSimProcessor.h"

#include <BraskoTranslations.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return nq::products::createFollowingSharedLanguage<nq::ampsim::AmpSimProcessor> (
        { { nq::plugins::i18n::Language::German, static_cast<std::int32_t> (BraskoTranslations::de_txtSize),
            BraskoTranslations::de_txt } });
}
