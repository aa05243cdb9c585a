#include "nq/plugins/StoredState.h"

#include "nq/files/GuardedParse.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nq::plugins
{
namespace
{
/** The framework's parser copies an attribute's whole value again at each entity in it, so a value of
    n bytes with k entities costs n * k: a few MB of JSON written with "&quot;" take minutes. The same
    document with every such value delimited by apostrophes needs none of those entities ('"' and '>'
    stand for themselves there; an apostrophe becomes "&apos;"). Null when the values would still cost
    more than any state of ours: entities that must stay ("&amp;", "&lt;", ...) by the thousand in MBs.
    The text has passed the nesting count, so tags, comments, CDATA and instructions are well formed
    and split as the framework's parser splits them. */
std::optional<std::string> withApostropheDelimitedValues (std::string_view text)
{
    constexpr std::uint64_t mostCopiedBytes = std::uint64_t { 1 } << 31;
    std::string out;
    out.reserve (text.size());
    bool inTag = false;
    std::uint64_t copiedBytes = 0; // what the framework's parser will copy, over all values
    for (std::size_t i = 0; i < text.size();)
    {
        const auto startsWith = [&] (std::string_view s) { return text.substr (i, s.size()) == s; };
        const auto copyThrough = [&] (std::string_view end)
        {
            const auto found = text.find (end, i);
            const auto stop = found == std::string_view::npos ? text.size() : found + end.size();
            out.append (text.substr (i, stop - i));
            i = stop;
        };
        if (!inTag)
        {
            if (startsWith ("<!--"))
                copyThrough ("-->");
            else if (startsWith ("<![CDATA["))
                copyThrough ("]]>");
            else if (startsWith ("<?"))
                copyThrough ("?>");
            else if (startsWith ("</"))
                copyThrough (">");
            else
            {
                inTag = text[i] == '<';
                out += text[i++];
            }
            continue;
        }
        // Between a tag's parts the framework's parser skips comments as the nesting count does.
        if (startsWith ("<!--"))
        {
            copyThrough ("-->");
            continue;
        }
        if (text[i] == '>')
            inTag = false;
        if (text[i] != '"' && text[i] != '\'')
        {
            out += text[i++];
            continue;
        }
        const char quote = text[i];
        const auto end = std::min (text.find (quote, i + 1), text.size());
        const auto value = text.substr (i + 1, end - i - 1);
        i = end + 1;
        std::uint64_t entities = 0;
        out += '\'';
        for (std::size_t k = 0; k < value.size(); ++k)
        {
            if (value.substr (k, 6) == "&quot;")
            {
                out += '"';
                k += 5;
            }
            else if (value.substr (k, 4) == "&gt;")
            {
                out += '>';
                k += 3;
            }
            else if (value[k] == '\'')
            {
                out += "&apos;";
                ++entities;
            }
            else
            {
                entities += value[k] == '&' ? 1 : 0;
                out += value[k];
            }
        }
        out += '\'';
        copiedBytes += entities * value.size();
        if (copiedBytes > mostCopiedBytes)
            return std::nullopt;
    }
    return out;
}
} // namespace

core::Result<std::unique_ptr<juce::XmlElement>> parseStoredXml (const juce::String& text)
{
    const core::ReadBounds bounds { maxStoredStateSize, "Stored state" };
    const std::string_view bytes { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    if (bytes.size() > static_cast<size_t> (maxStoredStateSize))
        return core::fail (core::ErrorCode::unsupportedContent, "Stored state is too large",
                           core::ReadRefusal::tooLarge);
    // The requoting below splits the text as the nesting count does, so the count comes first.
    if (auto nesting = core::checkXmlNesting (bytes, bounds.maxDepth, bounds.what); !nesting)
        return std::unexpected (nesting.error());
    const auto requoted = withApostropheDelimitedValues (bytes);
    if (!requoted)
        return core::fail (core::ErrorCode::unsupportedContent,
                           "Stored state is damaged (its values hold too many entities)", core::ReadRefusal::damaged);
    // An apostrophe in a value became "&apos;": the requoted text may be longer than the bound.
    return files::parseGuardedXml (
        *requoted, { std::max<std::int64_t> (maxStoredStateSize, static_cast<std::int64_t> (requoted->size())),
                     bounds.what, bounds.maxDepth });
}

core::Result<std::unique_ptr<juce::XmlElement>> readStateXml (const void* data, int sizeInBytes)
{
    // copyXmlToBinary's layout: a magic number, the text's length, the text and a zero.
    constexpr juce::uint32 magic = 0x21324356;
    const auto foreign = []
    {
        return core::fail (core::ErrorCode::unsupportedContent, "Stored state is damaged (not a saved state)",
                           core::ReadRefusal::damaged);
    };
    if (data == nullptr || sizeInBytes <= 8)
        return foreign();
    if (sizeInBytes > maxStoredStateSize + 9)
        return core::fail (core::ErrorCode::unsupportedContent, "Stored state is too large",
                           core::ReadRefusal::tooLarge);

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return foreign();

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length > static_cast<juce::uint32> (sizeInBytes - 8))
        return foreign();

    const auto* text = bytes + 8;
    // The text ends at its length or at the first zero, whichever comes first.
    const auto end = std::find (text, text + length, '\0');
    return parseStoredXml (juce::String::fromUTF8 (text, static_cast<int> (end - text)));
}

bool isStateOf (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree)
{
    if (parameters.processor.getParameters().isEmpty())
        return true;

    for (const auto& child : tree)
        if (child.hasType ("PARAM") && parameters.getParameter (child.getProperty ("id").toString()) != nullptr)
            return true;

    return false;
}

juce::ValueTree withFiniteValues (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree)
{
    static const juce::Identifier valueKey ("value");
    auto copy = tree.createCopy();
    for (auto child : copy)
        if (child.hasType ("PARAM") && child.hasProperty (valueKey))
            if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
                if (!std::isfinite (static_cast<double> (child.getProperty (valueKey))))
                    child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    return copy;
}
} // namespace nq::plugins
