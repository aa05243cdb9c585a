/*
 * Gives the plug-in wrapper its processor instance, built by a shared helper that receives the
 * embedded German text.
 */
#include "nq/wave/WaveProcessor.h"

#include <OndrelTranslations.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return nq::products::createFollowingSharedLanguage<nq::wave::WaveProcessor> (
        { { nq::plugins::i18n::Language::German, static_cast<std::int32_t> (OndrelTranslations::de_txtSize),
            OndrelTranslations::de_txt } });
}
