#include "nq/plugins/StoredState.h"

#include "nq/core/GuardedRead.h"

namespace nq::plugins
{
std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8();
    if (bytes > static_cast<size_t> (maxStoredStateSize))
        return nullptr;
    if (!core::checkXmlNesting ({ text.toRawUTF8(), bytes }, core::maxStoredNesting, "Stored state"))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    // copyXmlToBinary's layout: a magic number, the text's length, the text and a zero.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxStoredStateSize + 9)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length > static_cast<juce::uint32> (sizeInBytes - 8))
        return nullptr;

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
} // namespace nq::plugins
