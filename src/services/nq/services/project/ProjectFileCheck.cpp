/*
 * Reads project files within fixed limits and turns each refusal into an error the user can act
 * on. The bytes are read once, parsed, and accepted only when the root element is that of an edit.
 * One public method hands back the checked bytes, one only the verdict, and one also the state
 * built from the XML.
 */
#include "nq/services/project/ProjectService.h"

#include "nq/services/ServiceError.h"

#include "nq/files/GuardedParse.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::services
{
namespace
{
std::unexpected<core::Error> unreadable (const juce::File& file, const char* reason)
{
    return serviceError (core::ErrorCode::unsupportedContent, "Could not read the project file: {path} ({reason})",
                         { { "path", file.getFullPathName() }, { "reason", TRANS (reason) } });
}
} // namespace

namespace
{
// Used for both the read and the parse, so the two steps hold a file to the same limits.
const core::ReadBounds projectBounds { te::maxEditFileSize, "Project file", te::maxEditNesting };

// The reason a user can act on when a read of a project file was refused.
std::unexpected<core::Error> refused (const juce::File& file, const core::Error& error)
{
    // Refusals without a wording of their own leave the switch and get the general message below
    // it.
    switch (error.refusal)
    {
        case core::ReadRefusal::missing:
            return serviceError (core::ErrorCode::notFound, "Project file not found: {path}",
                                 { { "path", file.getFullPathName() } });
        case core::ReadRefusal::notRegularFile: return unreadable (file, "it is not a regular file");
        case core::ReadRefusal::tooLarge: return unreadable (file, "the file is too large to be a project");
        case core::ReadRefusal::damaged:
            return unreadable (file, "it holds no readable project data: it is not a project or it is damaged");
        case core::ReadRefusal::none:
        case core::ReadRefusal::unreadable: break;
    }
    return unreadable (file, "the file cannot be read");
}

core::Result<std::unique_ptr<juce::XmlElement>> projectXmlOf (const juce::File& file, const std::string& bytes)
{
    auto xml = files::parseGuardedXml (bytes, projectBounds);
    if (!xml)
        return refused (file, xml.error());
    // Well-formed XML is not enough: a document with another root element is refused here, before
    // a state is built from it.
    if (!(*xml)->hasTagName (te::IDs::EDIT.toString()))
        return unreadable (file, "it is not a Tolvane project");
    return xml;
}

// The whole file read once, with the reason a user can act on when it is no project.
core::Result<std::unique_ptr<juce::XmlElement>> readProjectXml (const juce::File& file)
{
    auto bytes = files::readGuardedText (file, projectBounds);
    if (!bytes)
        return refused (file, bytes.error());
    auto xml = projectXmlOf (file, *bytes);
    // A project may be hundreds of megabytes: its bytes go before its tree is used.
    std::string().swap (*bytes);
    return xml;
}
} // namespace

core::Result<std::string> ProjectService::readProjectBytes (const juce::File& file)
{
    // Unlike readProjectXml, this keeps the bytes and drops the parsed tree, which serves only as
    // the check.
    auto bytes = files::readGuardedText (file, projectBounds);
    if (!bytes)
        return refused (file, bytes.error());
    if (auto xml = projectXmlOf (file, *bytes); !xml)
        return std::unexpected (xml.error());
    return bytes;
}

core::Result<void> ProjectService::checkProjectFile (const juce::File& file)
{
    if (auto xml = readProjectXml (file); !xml)
        return std::unexpected (xml.error());
    return {};
}

ProjectService::ReadProjectFile ProjectService::readProjectFile (const juce::File& file)
{
    auto xml = readProjectXml (file);
    // Both parts of the answer carry the same error, so a caller may look at either one.
    if (!xml)
        return { std::unexpected (xml.error()), std::unexpected (xml.error()) };
    auto state = te::editStateFromXml (**xml, file);
    if (!state)
        juce::Logger::writeToLog (juce::String::fromUTF8 (state.error().message.c_str()));
    // The first part reports success even when `state` holds an error: the file is a readable
    // project, but no edit state could be made from it.
    return { {}, std::move (state) };
}
} // namespace nq::services
