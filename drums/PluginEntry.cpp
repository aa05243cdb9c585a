/*
 * Gives the host its entry point, which creates the drums processor together with the embedded
 * German texts.
 */
#include "nq/drums/DrumsProcessor.h"

#include <KettavoTranslations.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return nq::products::createFollowingSharedLanguage<nq::drums::DrumsProcessor> (
        { { nq::plugins::i18n::Language::German, static_cast<std::int32_t> (KettavoTranslations::de_txtSize),
            KettavoTranslations::de_txt } });
}
