#include "nq/files/GuardedParse.h"

#include <algorithm>
#include <limits>

namespace nq::files
{
namespace
{
// What went wrong after the read names the file, as the read's own messages do.
template <typename Value>
core::Result<Value> namingThe (const juce::File& file, core::Result<Value>&& parsed)
{
    if (!parsed)
        parsed.error().message.append (": ").append (file.getFullPathName().toStdString());
    return std::move (parsed);
}

juce::String fromUtf8 (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

std::unexpected<core::Error> damaged (std::string_view what, std::string_view problem)
{
    std::string message (what);
    message.append (" is damaged (").append (problem).append (")");
    return core::fail (core::ErrorCode::unsupportedContent, std::move (message), core::ReadRefusal::damaged);
}

// Decoded as the framework reads a text file (a byte-order mark, UTF-16); the count runs on what it parses.
juce::String decodeXml (std::string_view bytes)
{
    return juce::String::createStringFromData (bytes.data(), static_cast<int> (bytes.size()));
}

/** Bytes that are not UTF-16 must be well-formed UTF-8 as they are: the framework makes a string of
    broken bytes that reads as other text (its count of a character's bytes taken from the broken
    lead), on which its parser can search without end. */
core::Result<void> checkRawXml (std::string_view bytes, const ReadBounds& bounds)
{
    const auto utf16 =
        bytes.size() >= 2 && ((bytes[0] == '\xff' && bytes[1] == '\xfe') || (bytes[0] == '\xfe' && bytes[1] == '\xff'));
    if (utf16)
        return {};
    return core::checkXmlNesting (bytes, bounds.maxDepth, bounds.what);
}

core::Result<std::unique_ptr<juce::XmlElement>> parseXml (const juce::String& text, const ReadBounds& bounds)
{
    if (auto nesting =
            core::checkXmlNesting ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }, bounds.maxDepth, bounds.what);
        !nesting)
        return std::unexpected (nesting.error());
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    if (xml == nullptr)
    {
        const auto reason = document.getLastParseError().toStdString();
        return damaged (bounds.what, reason.empty() ? std::string ("no XML content") : reason);
    }
    return xml;
}

core::Result<void> checkSize (std::string_view bytes, const ReadBounds& bounds)
{
    // The framework's strings count their bytes in an int.
    const auto most = std::min<std::int64_t> (bounds.maxBytes, std::numeric_limits<int>::max());
    if (static_cast<std::int64_t> (bytes.size()) <= most)
        return {};
    std::string message (bounds.what);
    message.append (" is too large");
    return core::fail (core::ErrorCode::unsupportedContent, std::move (message), core::ReadRefusal::tooLarge);
}
} // namespace

core::Result<std::string> readGuardedText (const juce::File& file, const ReadBounds& bounds)
{
    return core::readGuardedText (file.getFullPathName().toStdString(), bounds);
}

core::Result<juce::var> parseGuardedJson (std::string_view bytes, const ReadBounds& bounds)
{
    if (auto fits = checkSize (bytes, bounds); !fits)
        return std::unexpected (fits.error());
    // JSON is UTF-8; an editor may still have put a byte-order mark in front.
    if (bytes.starts_with ("\xef\xbb\xbf"))
        bytes.remove_prefix (3);
    if (auto nesting = core::checkJsonNesting (bytes, bounds.maxDepth, bounds.what); !nesting)
        return std::unexpected (nesting.error());
    juce::var parsed;
    if (auto result = juce::JSON::parse (fromUtf8 (bytes), parsed); result.failed())
        return damaged (bounds.what, result.getErrorMessage().toStdString());
    return parsed;
}

core::Result<juce::var> readGuardedJson (const juce::File& file, const ReadBounds& bounds)
{
    auto bytes = readGuardedText (file, bounds);
    if (!bytes)
        return std::unexpected (bytes.error());
    return namingThe (file, parseGuardedJson (*bytes, bounds));
}

core::Result<std::unique_ptr<juce::XmlElement>> parseGuardedXml (std::string_view bytes, const ReadBounds& bounds)
{
    if (auto fits = checkSize (bytes, bounds); !fits)
        return std::unexpected (fits.error());
    if (auto raw = checkRawXml (bytes, bounds); !raw)
        return std::unexpected (raw.error());
    return parseXml (decodeXml (bytes), bounds);
}

core::Result<std::unique_ptr<juce::XmlElement>> readGuardedXml (const juce::File& file, const ReadBounds& bounds)
{
    auto bytes = readGuardedText (file, bounds);
    if (!bytes)
        return std::unexpected (bytes.error());
    if (auto fits = checkSize (*bytes, bounds); !fits)
        return namingThe (file, core::Result<std::unique_ptr<juce::XmlElement>> (std::unexpected (fits.error())));
    if (auto raw = checkRawXml (*bytes, bounds); !raw)
        return namingThe (file, core::Result<std::unique_ptr<juce::XmlElement>> (std::unexpected (raw.error())));
    auto text = decodeXml (*bytes);
    // A project may be hundreds of megabytes: its bytes go before its tree is built.
    std::string().swap (*bytes);
    return namingThe (file, parseXml (text, bounds));
}
} // namespace nq::files
