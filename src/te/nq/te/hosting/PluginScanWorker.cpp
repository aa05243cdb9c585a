/*
 * Holds both ends of a plug-in scan in a child process. The parent packs format, file and result
 * path into one argument, starts the worker, waits, and reads the result file; the worker decodes
 * the argument, scans, and writes that file. The two share nothing but the argument and the file,
 * so element and attribute names must agree on both sides.
 */
#include "nq/te/hosting/PluginScanWorker.h"

#include "nq/te/hosting/Lv2Format.h"

#include "nq/files/FileWrite.h"
#include "nq/files/GuardedParse.h"

namespace nq::te
{
namespace
{
// A shell plug-in may list thousands of plug-ins, a few hundred bytes each.
constexpr std::int64_t maxResultBytes = 64 * 1024 * 1024;

// The request travels as Base64 inside one argument: no quoting, whatever the paths hold.
juce::String encodeRequest (const juce::String& formatName, const juce::String& fileOrIdentifier,
                            const juce::File& resultFile)
{
    juce::XmlElement request ("NQSCANREQUEST");
    request.setAttribute ("format", formatName);
    request.setAttribute ("file", fileOrIdentifier);
    request.setAttribute ("result", resultFile.getFullPathName());
    auto text = request.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return juce::Base64::toBase64 (text);
}

std::unique_ptr<juce::XmlElement> decodeRequest (const juce::String& commandLine)
{
    // The switch may stand anywhere in the command line. Base64 holds no spaces, so the request
    // ends at the first one.
    auto start = commandLine.indexOf (commandSwitch);
    if (start < 0)
        return nullptr;
    auto encoded = commandLine.substring (start + static_cast<int> (std::strlen (commandSwitch)))
                       .upToFirstOccurrenceOf (" ", false, false)
                       .unquoted();
    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64 (decoded, encoded))
        return nullptr;
    auto xml = juce::parseXML (decoded.toString());
    if (xml == nullptr || !xml->hasTagName ("NQSCANREQUEST"))
        return nullptr;
    return xml;
}

// Null for a name other than these two. LV2 uses the engine's own format, so the worker follows
// LV2_PATH as well.
std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
{
    if (name == juce::VST3PluginFormat::getFormatName())
        return std::make_unique<juce::VST3PluginFormat>();
    if (name == juce::LV2PluginFormat::getFormatName())
        return std::make_unique<Lv2Format>();
    return nullptr;
}
} // namespace

// Adds to found only on the way to finished; with the other outcomes the array is left as it was.
Outcome scanInChildProcess (const juce::File& executable, const juce::String& formatName,
                            const juce::String& fileOrIdentifier, const juce::File& resultFile, int timeoutMs,
                            juce::OwnedArray<juce::PluginDescription>& found)
{
    // An old file at this path must go first, or it could be taken for this child's answer.
    resultFile.deleteFile();
    juce::ChildProcess child;
    if (!executable.existsAsFile() ||
        !child.start (juce::StringArray { executable.getFullPathName(),
                                          commandSwitch + encodeRequest (formatName, fileOrIdentifier, resultFile) },
                      0))
    {
        juce::Logger::writeToLog ("Plugin-Scan: Hilfsprozess nicht gestartet: " + executable.getFullPathName());
        return Outcome::notStarted;
    }

    // Running out of time is reported as crashed, the same as a missing result, so the caller
    // treats both alike. After the kill, up to one more second is allowed for the process to end.
    if (!child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        child.waitForProcessToFinish (1000);
        juce::Logger::writeToLog (juce::String::fromUTF8 ("Plugin-Scan abgebrochen (Zeitüberschreitung): ") +
                                  fileOrIdentifier);
        return Outcome::crashed;
    }

    // A crash leaves no result file, or one that does not say it finished.
    // The child hosted foreign code: what it left is read as any file from outside.
    auto xml = nq::files::readGuardedXml (resultFile, { maxResultBytes, "Plug-in scan result" });
    resultFile.deleteFile();
    // The exit code is not consulted: only the finished mark tells a complete scan from a broken
    // one.
    if (!xml || !(*xml)->hasTagName ("NQSCANRESULT") || !(*xml)->getBoolAttribute ("finished"))
        return Outcome::crashed;

    for (auto* e : (*xml)->getChildWithTagNameIterator ("PLUGIN"))
    {
        auto description = std::make_unique<juce::PluginDescription>();
        // An entry that cannot be read is skipped and the others are kept; release() passes
        // ownership to the array.
        if (description->loadFromXml (*e))
            found.add (description.release());
    }
    return Outcome::finished;
}

bool runRequestFromCommandLine (const juce::String& commandLine)
{
    auto request = decodeRequest (commandLine);
    if (request == nullptr)
        return false;

    juce::XmlElement result ("NQSCANRESULT");
    // An unknown format still leads to a finished result, only without plug-ins, so the parent
    // does not count the file as crashed.
    if (auto format = makeFormat (request->getStringAttribute ("format")))
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, request->getStringAttribute ("file"));
        for (auto* d : found)
            result.addChildElement (d->createXml().release());
    }
    // Set only once the scan has returned. A plug-in that brings the process down in
    // findAllTypesForFile never gets this far, and no result is written.
    result.setAttribute ("finished", true);

    auto resultPath = request->getStringAttribute ("result");
    // written whole or not at all: the program reads this file as soon as the worker has ended
    if (!juce::File::isAbsolutePath (resultPath) || !files::writeText (juce::File (resultPath), result.toString()))
        juce::Logger::writeToLog ("Plugin-Scan: Ergebnis nicht geschrieben: " + resultPath);
    // True means that the command line was a scan request, even if nothing was found or the result
    // could not be written; in the latter case the parent finds no finished result and reports
    // crashed.
    return true;
}
} // namespace nq::te
