#include "nq/products/StateSalvage.h"

#include "nq/plugins/StoredState.h"

namespace nq::products
{
std::unique_ptr<juce::XmlElement> salvageCutState (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > plugins::maxStoredStateSize + 9)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic || length <= static_cast<juce::uint32> (sizeInBytes - 8))
        return nullptr;

    const auto* text = bytes + 8;
    auto received = static_cast<int> (std::find (text, bytes + sizeInBytes, '\0') - text);
    // The cut may split the last character; anything else that is no UTF-8 is damage, not a cut
    // (and the framework's conversion is not safe on it).
    for (int dropped = 0; dropped < 4 && received > 0 && !juce::CharPointer_UTF8::isValidString (text, received);
         ++dropped)
        --received;
    if (received <= 0 || !juce::CharPointer_UTF8::isValidString (text, received))
        return nullptr;
    const auto receivedText = juce::String::fromUTF8 (text, received);
    // After the XML declaration, if any, comes the root's tag.
    const int rootStart = receivedText.startsWith ("<?") ? receivedText.indexOf ("?>") + 2 : 0;
    if (rootStart < 2 && receivedText.startsWith ("<?"))
        return nullptr;
    const auto body = receivedText.substring (rootStart).trimStart();
    if (!body.startsWithChar ('<'))
        return nullptr;
    const auto root = body.substring (1).initialSectionNotContaining (" />\t\r\n");
    if (root.isEmpty())
        return nullptr;

    // The text is one line: every "/>" may end a child that arrived whole. The last few are
    // tried, newest first; one inside an attribute or a deeper element just fails to parse.
    constexpr int triesAtMost = 16;
    int cut = body.length();
    for (int tries = 0; tries < triesAtMost; ++tries)
    {
        cut = body.substring (0, cut).lastIndexOf ("/>");
        if (cut < 0)
            return nullptr;
        auto xml = plugins::parseStoredXml (body.substring (0, cut + 2) + "</" + root + ">");
        if (xml && (*xml)->hasTagName (root) && (*xml)->getNumChildElements() > 0)
            return std::move (*xml);
    }
    return nullptr;
}
} // namespace nq::products
