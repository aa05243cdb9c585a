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
// The whole file read once, with the reason a user can act on when it is no project.
core::Result<std::unique_ptr<juce::XmlElement>> readProjectXml (const juce::File& file)
{
    if (!file.exists())
        return serviceError (core::ErrorCode::notFound, "Project file not found: {path}",
                             { { "path", file.getFullPathName() } });

    auto xml = files::readGuardedXml (file, { te::maxEditFileSize, "Project file", te::maxEditNesting });
    if (!xml)
    {
        if (xml.error().code != core::ErrorCode::unsupportedContent)
            return unreadable (file, "the file cannot be read");
        if (!core::isRegularFile (file.getFullPathName().toStdString()))
            return unreadable (file, "it is not a regular file");
        if (file.getSize() > te::maxEditFileSize)
            return unreadable (file, "the file is too large to be a project");
        return unreadable (file, "it holds no readable project data: it is not a project or it is damaged");
    }
    if (!(*xml)->hasTagName (te::IDs::EDIT.toString()))
        return unreadable (file, "it is not a Tolvane project");
    return xml;
}
} // namespace

core::Result<void> ProjectService::checkProjectFile (const juce::File& file)
{
    if (auto xml = readProjectXml (file); !xml)
        return std::unexpected (xml.error());
    return {};
}

ProjectService::ReadProjectFile ProjectService::readProjectFile (const juce::File& file)
{
    auto xml = readProjectXml (file);
    if (!xml)
        return { std::unexpected (xml.error()), std::unexpected (xml.error()) };
    auto state = te::editStateFromXml (**xml, file);
    if (!state)
        juce::Logger::writeToLog (juce::String::fromUTF8 (state.error().message.c_str()));
    return { {}, std::move (state) };
}
} // namespace nq::services
