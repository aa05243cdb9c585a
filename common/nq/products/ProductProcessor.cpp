#include "nq/products/ProductProcessor.h"

#include "nq/products/HostKeyHandOff.h"

#include "nq/products/ProductEditor.h"

#include "nq/plugins/StoredState.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/Translator.h"

namespace nq::products
{
ProductProcessor::ProductProcessor (Info info, juce::String id,
                                    juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : InternalPlugin (std::move (info), std::move (layout), Programs::single), productId (std::move (id))
{
}

ProductProcessor::~ProductProcessor() = default;

void ProductProcessor::followSharedSettings (TranslationTables tables)
{
    translationTables = std::move (tables);
    following = true;
}

juce::AudioProcessorEditor* ProductProcessor::createEditor()
{
    // Another program of the suite may have changed the language since the last window opened.
    if (following)
        applySharedLanguage (translationTables);

    auto* editor = createProductEditor();
    if (editor != nullptr)
        HostKeyHandOff::attachTo (*editor);
    return editor;
}

core::Result<void> ProductProcessor::chooseLanguage (plugins::i18n::Language language)
{
    using namespace plugins::i18n;
    auto stored = LanguageSetting (SharedSettings (SharedSettings::defaultFile())).choose (language);

    if (stored && following)
        Translator::apply (language, translationTables);

    return stored;
}

void ProductProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = plugins::readStateXml (data, sizeInBytes);
    if (xml == nullptr || !plugins::isStateOf (getParameterState(), juce::ValueTree::fromXml (*xml)))
        return;

    InternalPlugin::setStateInformation (data, sizeInBytes);
}

juce::StringArray ProductProcessor::getCredits() const
{
    return {};
}

juce::AudioProcessorEditor* ProductProcessor::createProductEditor()
{
    return new ProductEditor (*this);
}
} // namespace nq::products
