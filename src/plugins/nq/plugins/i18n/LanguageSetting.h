#pragma once

#include "nq/plugins/i18n/Language.h"
#include "nq/plugins/i18n/SharedSettings.h"

namespace nq::plugins::i18n
{

/** The interface language stored as the member "language" of the shared settings file. */
class LanguageSetting
{
public:
    explicit LanguageSetting (SharedSettings settings);

    /** The stored choice; nothing when absent or not a known code. */
    std::optional<Language> getChosen() const;

    /** Stores the language's code. */
    core::Result<void> choose (Language language) const;

    /** The language of a system language code, English when it is neither English nor German. */
    static Language fromSystem (const juce::String& systemLanguage);

    /** The stored choice, else the given system language. */
    Language resolve (const juce::String& systemLanguage) const;

    /** The stored choice, else the user's system language. */
    Language resolve() const;

private:
    SharedSettings settings;
};

} // namespace nq::plugins::i18n
