/*
 * Carries a product's language and host state between the suite's shared files, the host and the
 * window. A state block is parsed first, salvaged if that fails, then checked for belonging to
 * this product, and only then handed to the base class. The outcome ends up in one notice, text
 * plus serial, which a mutex guards because the host and the window may reach it from different
 * threads. Language changes take effect here only after followSharedSettings has supplied the
 * tables, so it has to come before createEditor or chooseLanguage for these to install anything.
 */
#include "nq/products/ProductProcessor.h"

#include "nq/products/HostKeyHandOff.h"

#include "nq/products/ProductEditor.h"
#include "nq/products/StateCheck.h"
#include "nq/products/StateSalvage.h"

#include "nq/plugins/StoredState.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/i18n/Translator.h"

#include <algorithm>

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
    // Nothing is installed here; the tables are only kept for the next createEditor or
    // chooseLanguage.
    translationTables = std::move (tables);
    following = true;
}

juce::AudioProcessorEditor* ProductProcessor::createEditor()
{
    // Another program of the suite may have changed the language since the last window opened.
    if (following)
        applySharedLanguage (translationTables);

    // Built after the language is applied, since translated texts are fixed when a component asks
    // for them.
    auto* editor = createProductEditor();
    if (editor != nullptr)
        HostKeyHandOff::attachTo (*editor);
    return editor;
}

core::Result<void> ProductProcessor::chooseLanguage (plugins::i18n::Language language)
{
    using namespace plugins::i18n;
    auto stored = LanguageSetting (SharedSettings (SharedSettings::defaultFile())).choose (language);

    // A failed write leaves the installed language alone, so this program does not drift from the
    // stored setting.
    if (stored && following)
        Translator::apply (language, translationTables);

    return stored;
}

namespace
{
void removeTextElements (juce::XmlElement& element)
{
    // Removes only the direct text children, hence the recursion; attributes, which hold the
    // parameter ids and values, stay.
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}
} // namespace

void ProductProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    bool cutShort = false;
    const auto xml = readHostState (data, sizeInBytes, cutShort);
    // A null xml always yields a reason, so the code below may dereference it. Returning here,
    // before the base class is called, is what keeps the current settings.
    if (const auto reason = whyStateIsRefused (xml.get()); reason.isNotEmpty())
    {
        reportStateRefused (reason);
        return;
    }

    if (cutShort)
    {
        // The framework writes an element after text with a line break even on one line, and its break
        // is then a null string: a damaged state's text (which no setting reads) goes before writing.
        removeTextElements (*xml);
        // The base class takes a binary block, so the salvaged tree is encoded again into a
        // complete one; the host's own bytes would still be cut.
        juce::MemoryBlock whole;
        copyXmlToBinary (*xml, whole);
        InternalPlugin::setStateInformation (whole.getData(), static_cast<int> (whole.getSize()));
    }
    else
    {
        // An intact block goes on byte for byte, without a round trip through the XML.
        InternalPlugin::setStateInformation (data, sizeInBytes);
    }
    reportStateApplied (juce::ValueTree::fromXml (*xml), cutShort);
}

std::unique_ptr<juce::XmlElement> ProductProcessor::readHostState (const void* data, int sizeInBytes, bool& cutShort)
{
    cutShort = false;
    // Salvage is tried only after the normal read has failed, so a readable block never counts as
    // cut short.
    if (auto xml = plugins::readStateXml (data, sizeInBytes))
        return std::move (*xml);
    auto salvaged = salvageCutState (data, sizeInBytes);
    cutShort = salvaged != nullptr;
    return salvaged;
}

juce::String ProductProcessor::whyStateIsRefused (const juce::XmlElement* xml)
{
    if (xml == nullptr)
        return juce::translate ("The saved settings could not be read: they are damaged or cut short.");
    // The cheap root tag test comes first; products share that tag, so isStateOf has to tell them
    // apart.
    if (!xml->hasTagName (getParameterState().state.getType().toString()) ||
        !plugins::isStateOf (getParameterState(), juce::ValueTree::fromXml (*xml)))
        return juce::translate ("The saved settings belong to another plug-in.");
    return {};
}

void ProductProcessor::reportStateRefused (const juce::String& reason)
{
    setStateNotice (reason + " " + juce::translate ("The current settings were kept."),
                    juce::String::fromUTF8 ("Zustand abgelehnt: ") + reason);
}

void ProductProcessor::reportStateApplied (const juce::ValueTree& storedTree, bool cutShort)
{
    const auto check = checkStoredParameters (getParameterState(), storedTree);
    // A cut state reports only the cut, even if check also found unknown or out-of-range entries.
    if (cutShort)
    {
        // Counts only entries with a parameter here: of three salvaged PARAM children, one with an
        // unknown id, the notice says 2.
        const auto read = static_cast<int> (std::count_if (
            storedTree.begin(), storedTree.end(),
            [this] (const juce::ValueTree& child) {
                return child.hasType ("PARAM") && getParameterState().getParameter (child["id"].toString()) != nullptr;
            }));
        setStateNotice (
            plugins::i18n::format (
                juce::translate ("The saved settings were cut short: the {count} settings that arrived whole "
                                 "were loaded, the others are at their defaults."),
                { { "count", juce::String (read) } }),
            juce::String::fromUTF8 ("Zustand unvollständig: ") + juce::String (read) + " Einstellungen gelesen");
        return;
    }
    if (check.isClean())
    {
        // The serial stays as it is: clearing is not a new notice, and the window notices the
        // changed text.
        const std::scoped_lock held (noticeLock);
        stateNotice.text.clear();
        return;
    }
    const auto text = plugins::i18n::format (
        juce::translate (
            "These settings come from a newer version: {unknown} unknown entries were left out and {range} values "
            "outside their range were limited. Everything else was loaded."),
        { { "unknown", juce::String (check.unknownEntries) }, { "range", juce::String (check.valuesOutOfRange) } });
    setStateNotice (text, juce::String::fromUTF8 ("Zustand aus neuerer Version: ") +
                              juce::String (check.unknownEntries) + juce::String::fromUTF8 (" unbekannte Einträge, ") +
                              juce::String (check.valuesOutOfRange) +
                              juce::String::fromUTF8 (" Werte außerhalb des Bereichs"));
}

void ProductProcessor::setStateNotice (const juce::String& text, const juce::String& logLine)
{
    juce::Logger::writeToLog (getName() + ": " + logLine);
    // Taken after logging, so the lock never waits on the log. Text and serial change under one
    // lock, so a reader cannot pair a new text with an old serial.
    const std::scoped_lock held (noticeLock);
    stateNotice.text = text;
    ++stateNotice.serial;
}

ProductProcessor::StateNotice ProductProcessor::getStateNotice() const
{
    const std::scoped_lock held (noticeLock);
    // The copy is made before the lock is released, so the caller holds a consistent pair.
    return stateNotice;
}

juce::StringArray ProductProcessor::getCredits() const { return {}; }

juce::AudioProcessorEditor* ProductProcessor::createProductEditor() { return new ProductEditor (*this); }
} // namespace nq::products
