/*
 * Creates the piano's processor for the plug-in host, handing the shared-language helper the
 * embedded German translation.
 */
#include "nq/piano/PianoProcessor.h"

#include <SostavoTranslations.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return nq::products::createFollowingSharedLanguage<nq::piano::PianoProcessor> (
        { { nq::plugins::i18n::Language::German, static_cast<std::int32_t> (SostavoTranslations::de_txtSize),
            SostavoTranslations::de_txt } });
}
