/*
 * Turns what a project kept about a plug-in, an identifier string or a state tree, into a
 * StoredPlugin and matches it against known descriptions. Both matching functions try the
 * identifier string first and fall back to format and id through hasIdOf, so an empty format
 * switches the fallback off.
 */
#include "nq/te/hosting/KnownPlugins.h"

#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
namespace
{
bool isHexNumber (const juce::String& text)
{
    // The empty test is needed because containsOnly is true for an empty text; eight digits are
    // the most that 32 bits hold.
    return text.isNotEmpty() && text.length() <= 8 && text.containsOnly ("0123456789abcdefABCDEF");
}

bool hasIdOf (const juce::PluginDescription& type, const StoredPlugin& stored)
{
    // the identifier is made from the deprecated id when a plug-in has no other
    return type.pluginFormatName == stored.format &&
           (type.uniqueId == stored.uniqueId || (type.uniqueId == 0 && type.deprecatedUid == stored.uniqueId));
}
} // namespace

StoredPlugin StoredPlugin::fromIdentifier (const juce::String& identifier)
{
    StoredPlugin stored;
    stored.identifier = identifier;
    // Cut at the first hyphen and then from the right, so a name may hold hyphens:
    // "VST3-My-Synth-1a2b-ff" gives format VST3, name My-Synth, path hash 1a2b and id 255.
    const auto format = identifier.upToFirstOccurrenceOf ("-", false, false);
    const auto rest = identifier.fromFirstOccurrenceOf ("-", false, false);
    const auto id = rest.fromLastOccurrenceOf ("-", false, false);
    const auto beforeId = rest.upToLastOccurrenceOf ("-", false, false);
    const auto pathHash = beforeId.fromLastOccurrenceOf ("-", false, false);
    // The hyphen tests matter because JUCE's last-occurrence cuts return the whole text when
    // nothing is found.
    if (format.isEmpty() || !rest.contains ("-") || !beforeId.contains ("-") || !isHexNumber (id) ||
        !isHexNumber (pathHash))
        return stored;
    stored.format = format;
    stored.uniqueId = static_cast<int> (id.getHexValue32());
    stored.name = beforeId.upToLastOccurrenceOf ("-", false, false);
    return stored;
}

StoredPlugin StoredPlugin::fromState (const juce::ValueTree& pluginState)
{
    auto stored = fromIdentifier (pluginState[IDs::identifier].toString());
    if (const auto format = pluginState[IDs::format].toString(); format.isNotEmpty())
    {
        // Format and id are replaced together, so an id never ends up beside a format from the
        // other source.
        stored.format = format;
        stored.uniqueId = static_cast<int> (pluginState[IDs::uniqueId]);
    }
    if (const auto name = pluginState[IDs::name].toString(); name.isNotEmpty())
        stored.name = name;
    return stored;
}

std::unique_ptr<juce::PluginDescription> findKnownPlugin (const juce::KnownPluginList& known,
                                                          const StoredPlugin& stored)
{
    if (stored.identifier.isNotEmpty())
        if (auto found = known.getTypeForIdentifierString (stored.identifier))
            return found;
    if (stored.format.isEmpty())
        return {};
    std::unique_ptr<juce::PluginDescription> found;
    for (const auto& type : known.getTypes())
        if (hasIdOf (type, stored))
        {
            // An equal name wins at once; otherwise the first id match is kept, so a renamed
            // plug-in is still found.
            if (type.name == stored.name)
                return std::make_unique<juce::PluginDescription> (type);
            if (found == nullptr)
                found = std::make_unique<juce::PluginDescription> (type);
        }
    return found;
}

bool isStoredPlugin (const juce::PluginDescription& type, const StoredPlugin& stored)
{
    return (stored.identifier.isNotEmpty() && type.matchesIdentifierString (stored.identifier)) ||
           (stored.format.isNotEmpty() && hasIdOf (type, stored));
}
} // namespace nq::te
