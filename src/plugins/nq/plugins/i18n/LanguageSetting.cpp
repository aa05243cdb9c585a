/*
 * Picks the interface language: a stored code that fromCode recognises wins, then the system's
 * code, then English. A stored "fr" therefore counts as no choice.
 */
#include "nq/plugins/i18n/LanguageSetting.h"

#include "nq/plugins/i18n/SystemLanguage.h"

namespace nq::plugins::i18n
{

namespace
{
constexpr const char* languageKey = "language";
}

LanguageSetting::LanguageSetting (SharedSettings sharedSettings) : settings (std::move (sharedSettings)) {}

std::optional<Language> LanguageSetting::getChosen() const { return fromCode (settings.getValue (languageKey)); }

// Const because the change goes to the settings file, not to this object.
core::Result<void> LanguageSetting::choose (Language language) const
{
    return settings.setValue (languageKey, toCode (language));
}

Language LanguageSetting::fromSystem (const juce::String& systemLanguage)
{
    return fromCode (systemLanguage).value_or (Language::English);
}

Language LanguageSetting::resolve (const juce::String& systemLanguage) const
{
    if (auto chosen = getChosen())
        return *chosen;

    return fromSystem (systemLanguage);
}

// An empty system name, as for the C locale, ends as English in fromSystem.
Language LanguageSetting::resolve() const { return resolve (systemLanguage()); }

} // namespace nq::plugins::i18n
